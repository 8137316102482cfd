#pragma once
// An application domain kept in a JSON file (one object, key to value; see SettingsJson.h).
// - Writes are atomic: a temporary file in the same directory, flushed, then renamed over the
//   file, so a reader (this or another process) sees the old or the new contents, never a part.
//   Read-modify-write cycles of several processes are serialised with a lock file beside it.
// - A write whose contents equal the file's is skipped. The first write also removes temporary
//   files that writers killed mid-write left behind.
// - Every load checks the file (device, inode, size, modification time) and re-reads it when
//   another process replaced it.
// - A missing, truncated, non-JSON or wrongly shaped file reads as empty and is left as it is
//   until the next real change is written.
// Thread-safe.
#include "platform/foundation/UserDefaultsStore.h"

#include <mutex>
#include <optional>
#include <string>

namespace platform {

class JsonFileUserDefaultsStore : public UserDefaultsStore {
public:
    explicit JsonFileUserDefaultsStore(std::string path);

    const std::string& path() const { return path_; }

    Dictionary load() override;
    bool update(const std::function<void(Dictionary&)>& change) override;

private:
    struct Signature {
        unsigned long long device = 0, inode = 0;
        long long size = 0, mtimeNs = 0;
        bool operator==(const Signature&) const = default;
    };
    void refreshLocked();

    std::string path_;
    std::mutex mutex_;
    std::optional<Signature> signature_; // of the file the cache was read from; none = no file
    bool loadedOnce_ = false;
    bool cleanedUp_ = false; // stale temporary files of killed writers removed
    Dictionary cache_;
};

} // namespace platform
