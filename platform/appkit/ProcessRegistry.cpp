#include "platform/appkit/ProcessRegistry.h"

#include "platform/appkit/ProcessHandle.h"
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RegistryEntry.h"
#include "platform/foundation/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint32_t watchedChanges =
    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// A directory (not a link to one) of this user that no one else may enter.
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

bool makePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return isPrivateFolder(path);
}

// The user's runtime folder as the XDG rules give it: absolute, this user's, private.
std::optional<std::string> runtimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || value[0] != '/') return std::nullopt;
    std::string folder = value;
    if (!isPrivateFolder(folder)) return std::nullopt;
    return folder;
}

// Entries are small files of our own user in a private folder; anything else is not read.
std::optional<std::string> readSmallFile(const std::string& path) {
    auto read = file::readRegular(path, RegistryEntry::maximumSize);
    if (read.outcome != file::RegularFileRead::Outcome::read || read.status.st_uid != ::geteuid()) return std::nullopt;
    return std::move(read.contents);
}

bool writeFileAtomically(const std::string& folder, const std::string& name, const std::string& text) {
    return file::writeAtomically(folder + "/" + name, text, 0600);
}

// Holds the folder's lock file while it lives; joins are one at a time across processes.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // also releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace

ProcessRegistry& ProcessRegistry::shared() {
    static auto* registry = new ProcessRegistry(defaultFolder());
    return *registry;
}

std::optional<std::string> ProcessRegistry::defaultFolder() {
    std::string folder;
    if (auto runtime = runtimeFolder()) {
        folder = *runtime + "/velmora-processes";
    } else {
        // A folder in /tmp could have been made by someone else first: then it is not ours to use.
        const std::string base = "/tmp/velmora-" + std::to_string(::geteuid());
        if (!makePrivateFolder(base)) return std::nullopt;
        folder = base + "/processes";
    }
    if (!makePrivateFolder(folder)) return std::nullopt;
    return folder;
}

ProcessRegistry::ProcessRegistry(std::optional<std::string> folder) : folder_(std::move(folder)) {}

ProcessRegistry::~ProcessRegistry() {
    if (watchFd_ >= 0) ::close(watchFd_);
}

std::optional<BundleProcess> ProcessRegistry::add(pid_t pid) {
    if (!folder_ || pid <= 0) return std::nullopt;
    const auto before = readProcessStatus(pid);
    if (!before || before->owner != ::geteuid()) return std::nullopt;
    const auto executable = executableOf(pid);
    if (!executable) return std::nullopt;
    const auto bundle = applicationBundleOfExecutable(*executable);
    if (!bundle) return std::nullopt;
    const auto identifier = applicationBundleIdentifier(*bundle);
    if (!identifier) return std::nullopt;
    // The executable must still be that of the process whose start time was read.
    if (processStartTime(pid) != before->startTime) return std::nullopt;
    RegistryEntry entry{pid, before->startTime, 0, *identifier, *bundle};
    if (!RegistryEntry::parse(entry.text())) return std::nullopt;  // a path the format cannot hold

    // Joins take turns and each takes the next number, so whoever joins sees every instance that
    // joined before it: launches at the same moment decide as if one had followed the other.
    std::lock_guard lock(mutex_);
    // The folder may have been cleaned away since it was made.
    if (!makePrivateFolder(*folder_)) return std::nullopt;
    FolderLock turn(*folder_);
    if (!turn.held()) return std::nullopt;
    const auto existing = readSmallFile(*folder_ + "/" + entry.fileName());
    const auto joined = existing ? RegistryEntry::parse(*existing) : std::nullopt;
    if (joined && joined->fileName() == entry.fileName() && joined->bundleIdentifier == entry.bundleIdentifier &&
        joined->bundlePath == entry.bundlePath) {
        // Entered already (by the process that started it): it keeps its place.
        entry.launchOrder = joined->launchOrder;
    } else {
        const auto counter = readSmallFile(*folder_ + "/.order");
        entry.launchOrder = (counter ? parseDecimal(*counter).value_or(0) : 0) + 1;
        // A lost counter must not put a newcomer before those already there.
        refreshLocked();
        for (const auto& [name, member] : known_)
            if (member) entry.launchOrder = std::max(entry.launchOrder, member->process.launchOrder + 1);
        if (!writeFileAtomically(*folder_, ".order", std::to_string(entry.launchOrder))) return std::nullopt;
        if (!writeFileAtomically(*folder_, entry.fileName(), entry.text())) return std::nullopt;
    }
    return BundleProcess{pid, before->startTime, entry.launchOrder, *bundle, *identifier};
}

void ProcessRegistry::remove(const BundleProcess& process) {
    if (!folder_ || process.pid <= 0) return;
    removeFile(RegistryEntry{process.pid, process.startTime, 0, {}, {}}.fileName());
}

void ProcessRegistry::removeFile(const std::string& name) const {
    ::unlink((*folder_ + "/" + name).c_str());
}

std::vector<ProcessRegistry::Member> ProcessRegistry::members(const std::string& bundleIdentifier) {
    std::vector<Member> found;
    if (!folder_) return found;
    std::lock_guard lock(mutex_);
    refreshLocked();
    std::vector<std::map<std::string, std::optional<Member>>::iterator> candidates;
    for (auto it = known_.begin(); it != known_.end(); ++it)
        if (it->second && it->second->process.bundleIdentifier == bundleIdentifier) candidates.push_back(it);
    dropEndedLocked(candidates);
    for (const auto& it : candidates) found.push_back(*it->second);
    std::sort(found.begin(), found.end(), [](const Member& a, const Member& b) { return a.process.pid < b.process.pid; });
    return found;
}

std::optional<ProcessRegistry::Member> ProcessRegistry::member(pid_t pid) {
    if (!folder_ || pid <= 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    refreshLocked();
    std::vector<std::map<std::string, std::optional<Member>>::iterator> candidates;
    for (auto it = known_.begin(); it != known_.end(); ++it)
        if (it->second && it->second->process.pid == pid) candidates.push_back(it);
    dropEndedLocked(candidates);
    if (candidates.empty()) return std::nullopt;
    return *candidates.front()->second;
}

void ProcessRegistry::dropEndedLocked(std::vector<std::map<std::string, std::optional<Member>>::iterator>& candidates) {
    if (candidates.empty()) return;
    // One system call for all of them, however many there are.
    std::vector<pollfd> fds;
    fds.reserve(candidates.size());
    for (const auto& it : candidates) fds.push_back({it->second->handle->fd(), POLLIN, 0});
    int ready = 0;
    do {
        ready = ::poll(fds.data(), fds.size(), 0);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return;
    std::vector<std::map<std::string, std::optional<Member>>::iterator> running;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // A failed poll keeps everyone: better a stale answer than a lost instance.
        if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            removeFile(candidates[i]->first);
            known_.erase(candidates[i]);
        } else {
            running.push_back(candidates[i]);
        }
    }
    candidates = std::move(running);
}

void ProcessRegistry::startWatchingLocked() {
    if (watchFd_ >= 0) return;
    watchFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd_ < 0) return;
    if (::inotify_add_watch(watchFd_, folder_->c_str(), watchedChanges | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
        ::close(watchFd_);
        watchFd_ = -1;
    }
}

bool ProcessRegistry::takeChangesLocked() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watchFd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder went away: make it and watch it again at the next lookup.
                ::close(watchFd_);
                watchFd_ = -1;
                known_.clear();
                return true;
            }
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost: check everything again.
                known_.clear();
                changed = true;
                continue;
            }
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            if (!RegistryEntry::isEntryName(name)) continue;
            known_.erase(name);
            changed = true;
        }
    }
    return changed;
}

void ProcessRegistry::refreshLocked() {
    bool changed = !listed_;
    if (watchFd_ < 0) {
        // First use, the folder went away, or no watch can be had (then every lookup reads the
        // folder: slower, never wrong). Watch before reading, so no change goes unnoticed.
        if (!makePrivateFolder(*folder_)) {
            known_.clear();
            return;
        }
        startWatchingLocked();
        changed = true;
    } else if (takeChangesLocked()) {
        changed = true;
    }
    if (!changed) return;
    DIR* directory = ::opendir(folder_->c_str());
    if (!directory) {
        known_.clear();
        listed_ = false;
        return;
    }
    std::map<std::string, std::optional<Member>> listed;
    while (const dirent* file = ::readdir(directory)) {
        const std::string name = file->d_name;
        if (!RegistryEntry::isEntryName(name)) continue;
        auto known = known_.find(name);
        listed[name] = known != known_.end() ? std::move(known->second) : check(name);
    }
    ::closedir(directory);
    known_ = std::move(listed);
    listed_ = true;
}

std::optional<ProcessRegistry::Member> ProcessRegistry::check(const std::string& name) {
    const auto text = readSmallFile(*folder_ + "/" + name);
    if (!text) return std::nullopt;
    const auto entry = RegistryEntry::parse(*text);
    if (!entry || entry->fileName() != name) return std::nullopt;
    // The pidfd first: once the start time matches after it was opened, it holds that very process.
    auto handle = ProcessHandle::open(entry->pid);
    const auto status = handle ? readProcessStatus(entry->pid) : std::nullopt;
    if (!status || status->startTime != entry->startTime) {
        // That process is gone (its identifier may name another one by now).
        removeFile(name);
        return std::nullopt;
    }
    if (status->owner != ::geteuid()) return std::nullopt;
    const auto executable = executableOf(entry->pid);
    if (!executable || applicationBundleOfExecutable(*executable) != entry->bundlePath) return std::nullopt;
    if (applicationBundleIdentifier(entry->bundlePath) != entry->bundleIdentifier) return std::nullopt;
    // Still running, so the executable read is that process's.
    if (handle->hasExited()) {
        removeFile(name);
        return std::nullopt;
    }
    return Member{BundleProcess{entry->pid, entry->startTime, entry->launchOrder, entry->bundlePath, entry->bundleIdentifier},
                  handle};
}

} // namespace platform
