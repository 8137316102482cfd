#include "platform/foundation/JsonFileUserDefaultsStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/SettingsJson.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

namespace platform {

namespace {

// Edits from outside bump no counter; this bounds how long they go unseen.
constexpr auto outsideEditCheckInterval = std::chrono::seconds(1);

std::string lockPathOf(const std::string& path) {
    return path + ".lock";
}

// Holds an exclusive lock on "<path>.lock" for a read-modify-write cycle, so two processes
// changing different keys do not drop each other's change. Polled without blocking until the
// deadline: a holder that never lets go (stopped, hung) must not stall the writer for good.
class CrossProcessLock {
public:
    CrossProcessLock(const std::string& path, std::chrono::steady_clock::time_point deadline) {
        file::makeParentDirectory(path);
        fd_ = ::open(lockPathOf(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return; // no lock to be had: the write goes on as before
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) return;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                busy_ = true;
                return;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }
    ~CrossProcessLock() {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    CrossProcessLock(const CrossProcessLock&) = delete;
    CrossProcessLock& operator=(const CrossProcessLock&) = delete;

    // Another holder kept it past the deadline.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

template <class Signature> Signature signatureOf(const struct stat& info) {
    return Signature{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                     static_cast<unsigned long long>(info.st_mode & S_IFMT), static_cast<long long>(info.st_size),
                     static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

std::mutex& reserverMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

JsonFileUserDefaultsStore::SpaceReserver& spaceReserver() {
    static auto* reserver = new JsonFileUserDefaultsStore::SpaceReserver;
    return *reserver;
}

int reserveSpace(int fd, off_t length) {
    JsonFileUserDefaultsStore::SpaceReserver reserver;
    {
        std::lock_guard lock(reserverMutex());
        reserver = spaceReserver();
    }
    if (reserver) return reserver(fd, length);
    int result = 0;
    do {
        result = ::posix_fallocate(fd, 0, length);
    } while (result == EINTR);
    return result;
}

const UserDefaultsStore::Snapshot& emptyDomain() {
    static const auto* empty = new UserDefaultsStore::Snapshot(std::make_shared<const Dictionary>());
    return *empty;
}

} // namespace

JsonFileUserDefaultsStore::JsonFileUserDefaultsStore(std::string path)
    : path_(std::move(path)), cache_(emptyDomain()) {}

JsonFileUserDefaultsStore::~JsonFileUserDefaultsStore() {
    if (generation_) ::munmap(generation_, sizeof *generation_);
}

void JsonFileUserDefaultsStore::setSpaceReserverForTesting(SpaceReserver reserver) {
    std::lock_guard lock(reserverMutex());
    spaceReserver() = std::move(reserver);
}

bool JsonFileUserDefaultsStore::hasSharedCounter() {
    std::lock_guard lock(mutex_);
    return generation_ != nullptr;
}

void JsonFileUserDefaultsStore::mapGenerationLocked() {
    if (generation_) return;
    const auto now = std::chrono::steady_clock::now();
    // A disk that refused the page a moment ago is asked again only now and then: every load
    // would otherwise pay for it.
    if (lastMapFailure_ && now - *lastMapFailure_ < outsideEditCheckInterval) return;
    // Created only where the directory exists already: reading makes no directories.
    int fd = ::open(lockPathOf(path_).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (usable) {
        // The page must have room on disk before it is touched through the mapping: a page of a
        // hole that the file system cannot back (it is full) kills the process with SIGBUS at
        // the first read or write. Reserving an allocated range again costs nothing.
        if (const int error = reserveSpace(fd, sizeof *generation_); error != 0) {
            usable = false;
            lastMapFailure_ = now;
            if (!counterRefusalReported_) {
                counterRefusalReported_ = true;
                report("Settings lock file " + lockPathOf(path_) + " cannot hold the change counter (" +
                       std::strerror(error) + "); changes by other processes are found by checking the file");
            }
        }
    }
    if (usable) {
        void* mapped = ::mmap(nullptr, sizeof *generation_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            generation_ = static_cast<std::uint64_t*>(mapped);
            lastMapFailure_.reset();
        }
    }
    ::close(fd);
}

void JsonFileUserDefaultsStore::bumpGenerationLocked() {
    if (!generation_) return;
    seenGeneration_ = std::atomic_ref(*generation_).fetch_add(1, std::memory_order_acq_rel) + 1;
}

void JsonFileUserDefaultsStore::checkFileLocked() {
    if (!cleanedUp_) {
        // Writers killed between writing a temporary file and renaming it leave it behind, each
        // as large as the settings; nothing else would ever remove it.
        cleanedUp_ = true;
        file::removeStaleTemporaries(path_);
    }
    mapGenerationLocked();
    // Read the counter before the file: a write that lands after this is seen by the next load.
    if (generation_) seenGeneration_ = std::atomic_ref(*generation_).load(std::memory_order_acquire);
    lastStat_ = std::chrono::steady_clock::now();

    struct stat info {};
    std::optional<Signature> current;
    if (::stat(path_.c_str(), &info) == 0) current = signatureOf<Signature>(info);
    if (loadedOnce_ && current == signature_) return;
    loadedOnce_ = true;
    signature_ = current;
    cache_ = emptyDomain();
    if (!current) {
        state_ = FileState::absent;
        return;
    }
    auto refuse = [&](const std::string& why) {
        state_ = FileState::refused;
        report("Settings file " + path_ + " " + why +
                         ": not read and not replaced; settings are kept in memory for now");
    };
    // Stat first: a FIFO or a device is never even opened.
    if (!S_ISREG(info.st_mode)) return refuse("is not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxFileSize) return refuse("is too large");

    auto read = file::readRegular(path_, maxFileSize);
    switch (read.outcome) {
    case file::RegularFileRead::Outcome::missing:
        state_ = FileState::absent;
        signature_.reset();
        return;
    case file::RegularFileRead::Outcome::notRegular: return refuse("is not a regular file");
    case file::RegularFileRead::Outcome::tooLarge: return refuse("is too large");
    case file::RegularFileRead::Outcome::failed:
        return refuse("cannot be read");
    case file::RegularFileRead::Outcome::read: break;
    }
    // What was read is one whole version (writers rename files into place); its own status is
    // the one that stands for it.
    signature_ = signatureOf<Signature>(read.status);
    std::string problem;
    if (auto domain = settingsFromJson(read.contents, &problem)) {
        state_ = FileState::loaded;
        cache_ = std::make_shared<const Dictionary>(std::move(*domain));
        return;
    }
    state_ = FileState::unreadable;
    report("Settings file " + path_ + " is unreadable (" + problem +
                     "); starting from empty settings; the file is kept aside at the next change");
}

void JsonFileUserDefaultsStore::refreshLocked(bool force) {
    if (!force && loadedOnce_ && generation_ &&
        std::atomic_ref(*generation_).load(std::memory_order_acquire) == seenGeneration_ &&
        std::chrono::steady_clock::now() - lastStat_ < outsideEditCheckInterval)
        return;
    const auto before = cache_;
    checkFileLocked();
    // What the file holds now, with our unwritten changes on top.
    if (cache_ != before && !pending_.empty()) applyPendingLocked();
}

void JsonFileUserDefaultsStore::applyPendingLocked() {
    Dictionary domain = *cache_;
    for (const auto& [key, value] : pending_) {
        if (value)
            domain.set(key, *value);
        else
            domain.erase(key);
    }
    cache_ = std::make_shared<const Dictionary>(std::move(domain));
}

void JsonFileUserDefaultsStore::keepPendingLocked(const Change& change) {
    refreshLocked(false);
    Dictionary changed = *cache_;
    change(changed);
    if (changed == *cache_) return;
    for (const auto& [key, value] : changed)
        if (const Value* old = cache_->find(key); !old || *old != value) pending_[key] = value;
    for (const auto& [key, value] : *cache_)
        if (!changed.contains(key)) pending_[key] = std::nullopt;
    cache_ = std::make_shared<const Dictionary>(std::move(changed));
    if (lockBusyReported_) return;
    lockBusyReported_ = true;
    report("Settings file " + path_ + " not written: its lock " + lockPathOf(path_) + " is held elsewhere for over " +
           std::to_string(lockTimeLimit_.count()) + " ms; the change is kept and written once the lock is free");
}

void JsonFileUserDefaultsStore::setLockTimeLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    lockTimeLimit_ = limit;
}

bool JsonFileUserDefaultsStore::hasPendingChanges() {
    std::lock_guard lock(mutex_);
    return !pending_.empty();
}

void JsonFileUserDefaultsStore::flushReports() {
    std::vector<std::string> reports;
    {
        std::lock_guard lock(mutex_);
        if (pendingReports_.empty()) return;
        reports.swap(pendingReports_);
    }
    for (const auto& message : reports) reportDiagnostic(userDefaultsDiagnosticLabel, message);
}

UserDefaultsStore::Snapshot JsonFileUserDefaultsStore::load() {
    Snapshot snapshot;
    bool hasReports = false;
    {
        std::lock_guard lock(mutex_);
        refreshLocked(false);
        snapshot = cache_;
        hasReports = !pendingReports_.empty();
    }
    if (hasReports) flushReports();
    return snapshot;
}

void JsonFileUserDefaultsStore::synchronize() {
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        refreshLocked(true);
        pending = !pending_.empty();
    }
    // The last chance before a process ends: worth one wait for the lock, even a known busy one.
    if (pending) write([](Dictionary&) {}, true);
    {
        std::lock_guard lock(mutex_);
        // Still held: the log promised these would be written, so it says which were not.
        if (!pending_.empty()) {
            std::string keys;
            for (const auto& [key, value] : pending_) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
            report("Settings file " + path_ + ": changes to " + keys + " are still unsaved, as its lock " +
                   lockPathOf(path_) + " is still held elsewhere; they are lost when this process ends now");
        }
    }
    flushReports();
}

bool JsonFileUserDefaultsStore::keepAsideLocked() {
    const std::string base = path_ + ".corrupt-" + utcStamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        // A second name for the same bytes: the write then renames the new file over the path.
        if (::link(path_.c_str(), aside.c_str()) == 0) {
            report("Settings file " + path_ + " was unreadable; kept as " + aside);
            return true;
        }
        if (errno != EEXIST) break;
    }
    report("Settings file " + path_ + " is unreadable and cannot be kept aside (" +
                     std::strerror(errno) + "); it is left as it is");
    return false;
}

bool JsonFileUserDefaultsStore::update(const std::function<void(Dictionary&)>& change) {
    bool updated = write(change, false);
    flushReports();
    return updated;
}

bool JsonFileUserDefaultsStore::write(const Change& change, bool waitEvenIfBusy) {
    auto limit = std::chrono::milliseconds::zero();
    {
        std::lock_guard lock(mutex_);
        refreshLocked(false);
        Dictionary changed = *cache_;
        change(changed);
        if (changed == *cache_ && pending_.empty()) return true; // found out before any lock or system call
        if (!lockBusy_ || waitEvenIfBusy) limit = lockTimeLimit_;
    }
    // One deadline for both waits: another writer of ours waiting for the lock counts as the
    // lock being busy.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ours = false;
    {
        std::unique_lock writer(writerMutex_);
        ours = writerDone_.wait_until(writer, deadline, [&] { return !writing_; });
        if (ours) writing_ = true;
    }
    struct WriterTurn {
        JsonFileUserDefaultsStore& store;
        bool held;
        ~WriterTurn() {
            if (!held) return;
            {
                std::lock_guard writer(store.writerMutex_);
                store.writing_ = false;
            }
            store.writerDone_.notify_one();
        }
    } turn{*this, ours};
    std::optional<CrossProcessLock> crossProcess;
    if (ours) crossProcess.emplace(path_, deadline);
    std::lock_guard lock(mutex_);
    if (!ours || crossProcess->busy()) {
        lockBusy_ = true;
        keepPendingLocked(change);
        return true;
    }
    lockBusy_ = false;
    lockBusyReported_ = false;
    return writeLocked(change);
}

bool JsonFileUserDefaultsStore::writeLocked(const Change& change) {
    lockCount_.fetch_add(1, std::memory_order_relaxed);
    refreshLocked(true); // another process may have written since
    Dictionary changed = *cache_;
    change(changed);
    if (changed == *cache_ && pending_.empty()) return true;
    if (state_ == FileState::refused) {
        cache_ = std::make_shared<const Dictionary>(std::move(changed));
        pending_.clear();
        return true;
    }
    auto text = settingsToJson(changed);
    if (!text || text->size() > maxFileSize) return false;
    if (state_ == FileState::unreadable && !keepAsideLocked()) return false;
    struct stat written {};
    if (!file::writeAtomically(path_, *text, 0600, &written)) {
        const int error = errno;
        // Said once while writes keep failing (a full disk would otherwise say it on every change).
        if (!writeFailing_)
            report("Settings file " + path_ + " cannot be written (" + std::strerror(error) +
                   "); the change is not saved");
        writeFailing_ = true;
        return false;
    }
    writeFailing_ = false;
    pending_.clear();
    cache_ = std::make_shared<const Dictionary>(std::move(changed));
    state_ = FileState::loaded;
    signature_ = signatureOf<Signature>(written); // the file now holds what cache_ holds
    mapGenerationLocked();
    bumpGenerationLocked();
    return true;
}

} // namespace platform
