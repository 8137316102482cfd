#include "platform/foundation/JsonFileUserDefaultsStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/SettingsJson.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Holds an exclusive lock on "<path>.lock" for a read-modify-write cycle, so two processes
// changing different keys do not drop each other's change.
class CrossProcessLock {
public:
    explicit CrossProcessLock(const std::string& path) {
        file::makeParentDirectory(path);
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~CrossProcessLock() {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    CrossProcessLock(const CrossProcessLock&) = delete;
    CrossProcessLock& operator=(const CrossProcessLock&) = delete;

private:
    int fd_ = -1;
};

template <class Signature> Signature signatureOf(const struct stat& info) {
    return Signature{static_cast<unsigned long long>(info.st_dev),
                     static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
                     static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

} // namespace

JsonFileUserDefaultsStore::JsonFileUserDefaultsStore(std::string path) : path_(std::move(path)) {}

void JsonFileUserDefaultsStore::refreshLocked() {
    struct stat info {};
    std::optional<Signature> current;
    if (::stat(path_.c_str(), &info) == 0) current = signatureOf<Signature>(info);
    if (loadedOnce_ && current == signature_) return;
    loadedOnce_ = true;
    signature_ = current;
    cache_ = Dictionary();
    if (!current) return;
    // Replaced files are renamed into place whole, so what is read is one complete version.
    if (auto text = file::read(path_)) {
        if (auto domain = settingsFromJson(*text)) cache_ = std::move(*domain);
    }
}

Dictionary JsonFileUserDefaultsStore::load() {
    std::lock_guard lock(mutex_);
    refreshLocked();
    return cache_;
}

bool JsonFileUserDefaultsStore::update(const std::function<void(Dictionary&)>& change) {
    std::lock_guard lock(mutex_);
    CrossProcessLock crossProcess(path_);
    refreshLocked();
    Dictionary changed = cache_;
    change(changed);
    if (changed == cache_) return true;
    auto text = settingsToJson(changed);
    if (!text) return false;
    struct stat written {};
    if (!file::writeAtomically(path_, *text, 0600, &written)) return false;
    cache_ = std::move(changed);
    signature_ = signatureOf<Signature>(written); // the file now holds what cache_ holds
    if (!cleanedUp_) {
        cleanedUp_ = true;
        file::removeStaleTemporaries(path_);
    }
    return true;
}

} // namespace platform
