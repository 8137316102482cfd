#pragma once
// An application domain kept in a JSON file (one object, key to value; see SettingsJson.h).
// - Writes are atomic: a temporary file in the same directory, flushed, then renamed over the
//   file, so a reader (this or another process) sees the old or the new contents, never a part.
//   Read-modify-write cycles of several processes are serialised with a lock file beside it.
// - The lock is waited for at most lockTimeLimit, outside the domain's mutex, so reads never wait
//   for it. A write that cannot get it in time (another process holds it) is kept in memory:
//   this process reads it at once, and it is written, over whatever the file holds then, by the
//   next write or synchronize() that gets the lock. Said once until a write gets the lock again;
//   meanwhile writes try once without waiting, so a held lock stalls a thread once, not on
//   every change. A synchronize() (a quitting process's) that still cannot get it names the keys
//   whose changes stay unsaved.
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
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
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

    static constexpr std::chrono::milliseconds defaultLockTimeLimit{3000};

    Snapshot load() override;
    // True also when the change is kept in memory because the lock is held elsewhere.
    bool update(const std::function<void(Dictionary&)>& change) override;
    // Also writes changes kept in memory, waiting for the lock at most lockTimeLimit; when it
    // still cannot, names the keys of the changes left unsaved (a quitting process loses them).
    void synchronize() override;

    // How long a write waits for the lock (tests shorten it).
    void setLockTimeLimit(std::chrono::milliseconds limit);
    // Whether changes wait in memory for the lock (tests).
    bool hasPendingChanges();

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

    using Change = std::function<void(Dictionary&)>;
    // Takes the lock (waiting at most the limit, or not at all while it is known to be held),
    // then writes `change` with whatever is pending; keeps it pending when the lock stays busy.
    bool write(const Change& change, bool waitEvenIfBusy);
    bool writeLocked(const Change& change);
    void keepPendingLocked(const Change& change);
    void applyPendingLocked();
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
    // One writer of this process at a time, also while it waits for the lock. (A condition
    // rather than a timed mutex: thread sanitizers do not follow timed mutex locks.)
    std::mutex writerMutex_;
    std::condition_variable writerDone_;
    bool writing_ = false;
    std::mutex mutex_;            // the domain; never held while waiting for the lock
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

    std::chrono::milliseconds lockTimeLimit_ = defaultLockTimeLimit;
    // Changes not yet written because the lock was busy: a key with its value, or none when
    // removed. cache_ includes them.
    std::map<std::string, std::optional<Value>> pending_;
    bool lockBusy_ = false;         // the last wait for the lock timed out
    bool lockBusyReported_ = false; // said since a write last got the lock
};

} // namespace platform
