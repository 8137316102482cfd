#pragma once
// An application domain kept in a JSON file (one object, key to value; see SettingsJson.h).
// - Writes are atomic: a temporary file in the same directory, flushed, then renamed over the
//   file, so a reader (this or another process) sees the old or the new contents, never a part.
//   Read-modify-write cycles of several processes are serialised with a lock file beside it.
// - A write whose contents equal the domain's is skipped before the lock is taken. The first
//   load removes temporary files that writers killed mid-write left behind (never one whose
//   writer still runs). A write that fails (a full disk, a read-only folder) returns false and is
//   reported once until a write works again.
// - Changes are found cheaply: every writer bumps a generation counter kept in the lock file
//   and shared by mapping it, so a load sees another process's write at once with one memory
//   read and no system call. Edits made from outside (which bump nothing) are found by a stat
//   of the file (device, inode, size, modification time) at most once a second, or at once by
//   synchronize(). Without the counter (no lock file yet) every load stats the file. The
//   counter's page is reserved on disk before it is mapped: a page that cannot be backed (a full
//   file system) would end the process at the first touch. When it cannot be reserved the store
//   works without the counter, says so once, and tries again at most once a second.
// - A missing file reads as empty. A file that does not parse (truncated, not an object, not
//   UTF-8, nested too deep) reads as empty, is reported once, and is kept aside as
//   "<name>.corrupt-<UTC time>" when the next change is written, so none of its keys is lost.
// - A path that is no regular file (a FIFO, a device, a directory) or a file larger than
//   maxFileSize is never read and never replaced: it is reported once, and the domain lives in
//   memory for as long as the path stays so (changes are kept for this process only).
// Thread-safe.
#include "platform/foundation/UserDefaultsStore.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class JsonFileUserDefaultsStore : public UserDefaultsStore {
public:
    static constexpr std::size_t maxFileSize = 4u << 20;

    explicit JsonFileUserDefaultsStore(std::string path);
    ~JsonFileUserDefaultsStore() override;

    const std::string& path() const { return path_; }

    Snapshot load() override;
    bool update(const std::function<void(Dictionary&)>& change) override;
    void synchronize() override;

    // Reserves `length` bytes of the file from its start, as posix_fallocate() does: 0 or an errno
    // value. A seam for tests, which make a full disk without needing one.
    using SpaceReserver = std::function<int(int fd, off_t length)>;
    // Replaces how every store reserves the counter's page; null: posix_fallocate() again.
    static void setSpaceReserverForTesting(SpaceReserver reserver);
    // Whether the change counter is mapped (tests).
    bool hasSharedCounter();

    // How many read-modify-write cycles took the cross-process lock (diagnostics and tests:
    // unchanged writes must not).
    std::uint64_t lockCount() const { return lockCount_.load(std::memory_order_relaxed); }

private:
    enum class FileState { absent, loaded, unreadable, refused };
    struct Signature {
        unsigned long long device = 0, inode = 0, mode = 0;
        long long size = 0, mtimeNs = 0;
        bool operator==(const Signature&) const = default;
    };

    bool updateLocked(const std::function<void(Dictionary&)>& change);
    void refreshLocked(bool force);
    void checkFileLocked();
    void mapGenerationLocked();
    void bumpGenerationLocked();
    bool keepAsideLocked();
    void report(std::string message) { pendingReports_.push_back(std::move(message)); }
    // Hands what the last locked section found to the diagnostic hook, outside the lock (the
    // hook may log, and logging may read settings).
    void flushReports();

    std::string path_;
    std::mutex mutex_;
    bool loadedOnce_ = false;
    FileState state_ = FileState::absent;
    std::optional<Signature> signature_; // of the path the cache stands for; none = no file
    bool cleanedUp_ = false;             // stale temporary files of killed writers removed
    bool writeFailing_ = false;          // the last write failed and was reported
    Snapshot cache_;

    std::uint64_t* generation_ = nullptr; // in the mapped lock file; null until mapped
    std::uint64_t seenGeneration_ = 0;
    std::chrono::steady_clock::time_point lastStat_;
    std::optional<std::chrono::steady_clock::time_point> lastMapFailure_;
    bool counterRefusalReported_ = false;
    std::atomic<std::uint64_t> lockCount_{0};
    std::vector<std::string> pendingReports_;
};

} // namespace platform
