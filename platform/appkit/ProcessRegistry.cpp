#include "platform/appkit/ProcessRegistry.h"

#include "platform/appkit/ProcessHandle.h"
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RegistryEntry.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Why `folder` cannot hold the registry; none when it can: its parent is a folder of this user
// that no one else may write (made when missing), the folder itself is private (made when
// missing), and a file can be written there and its lock file opened.
std::optional<std::string> whyUnusable(const std::string& folder) {
    const auto slash = folder.rfind('/');
    if (folder.empty() || folder.front() != '/' || slash == std::string::npos || slash == 0)
        return std::string("not an absolute path below a folder");
    const std::string parent = folder.substr(0, slash);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return parent + ": " + reasonOf(errno);
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0) return parent + ": " + reasonOf(errno);
    if (!S_ISDIR(info.st_mode)) return parent + " is not a folder";
    if (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) return parent + " is not this user's alone";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return reasonOf(errno);
    if (::lstat(folder.c_str(), &info) != 0) return reasonOf(errno);
    if (!S_ISDIR(info.st_mode)) return std::string("not a folder");
    if (!isPrivateFolder(folder)) return std::string("not a private folder of this user");
    const int lock = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return "its lock file: " + reasonOf(errno);
    ::close(lock);
    // Written as an entry is (a whole file, flushed, renamed), so a full disk shows here.
    const std::string probe = folder + "/.probe-" + std::to_string(::getpid());
    errno = 0;
    if (!file::writeAtomically(probe, "probe\n", 0600)) {
        const int error = errno;
        return "cannot write there" + (error != 0 ? ": " + reasonOf(error) : std::string());
    }
    ::unlink(probe.c_str());
    return std::nullopt;
}

// The user's runtime folder as the XDG rules give it: absolute, this user's, private.
std::optional<std::string> runtimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || value[0] != '/') return std::nullopt;
    std::string folder = value;
    if (!isPrivateFolder(folder)) return std::nullopt;
    return folder;
}

// The user's cache folder as the XDG rules give it; none without an absolute one.
std::optional<std::string> cacheFolder() {
    if (const char* value = std::getenv("XDG_CACHE_HOME"); value && value[0] == '/') return std::string(value);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache";
    return std::nullopt;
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

} // namespace

ProcessRegistry::Turn::Turn(const std::string& folder)
    : fd_(::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

ProcessRegistry::Turn::~Turn() {
    if (fd_ >= 0) ::close(fd_);  // also releases the lock
}

ProcessRegistry::Turn::Turn(Turn&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProcessRegistry::Turn& ProcessRegistry::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ProcessRegistry& ProcessRegistry::shared() {
    static auto* registry = [] {
        std::vector<std::string> refused;
        auto folder = firstUsableFolder(candidateFolders(), &refused);
        // Once per process: each place passed over, and where the registry is instead.
        if (!refused.empty() || !folder) {
            std::string message = "The registry of running instances";
            for (const auto& line : refused) message += (&line == &refused.front() ? " cannot use " : "; nor ") + line;
            if (folder)
                message += "; it uses " + *folder + " instead.";
            else
                message += ". No place for it works: instances cannot see each other, so an observer only "
                           "watches the instance that launched it and every launch by hand becomes a main instance.";
            reportDiagnostic(message);
        }
        return new ProcessRegistry(std::move(folder));
    }();
    return *registry;
}

std::vector<std::string> ProcessRegistry::candidateFolders() {
    std::vector<std::string> candidates;
    if (auto runtime = runtimeFolder()) candidates.push_back(*runtime + "/velmora-processes");
    // A folder in /tmp could have been made by someone else first: then it is not ours to use.
    const std::string user = std::to_string(::geteuid());
    candidates.push_back("/tmp/velmora-" + user + "/processes");
    if (auto cache = cacheFolder()) candidates.push_back(*cache + "/velmora-" + user + "-processes");
    return candidates;
}

std::optional<std::string> ProcessRegistry::firstUsableFolder(const std::vector<std::string>& candidates,
                                                              std::vector<std::string>* refused) {
    for (const auto& folder : candidates) {
        const auto why = whyUnusable(folder);
        if (!why) return folder;
        if (refused) refused->push_back(folder + " (" + *why + ")");
    }
    return std::nullopt;
}

std::optional<std::string> ProcessRegistry::defaultFolder() {
    return firstUsableFolder(candidateFolders());
}

ProcessRegistry::Turn ProcessRegistry::takeTurn() const {
    if (!folder_) return Turn();
    return Turn(*folder_);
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
    Turn turn(*folder_);
    if (!turn.held()) return std::nullopt;
    const auto existing = readSmallFile(*folder_ + "/" + entry.fileName());
    const auto joined = existing ? RegistryEntry::parse(*existing) : std::nullopt;
    if (joined && joined->fileName() == entry.fileName() && joined->bundleIdentifier == entry.bundleIdentifier &&
        joined->bundlePath == entry.bundlePath) {
        // Entered already (by the process that started it): it keeps its place and its role.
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

bool ProcessRegistry::record(const BundleProcess& process, InstanceRole role, std::optional<pid_t> observer) {
    if (!folder_ || process.pid <= 0) return false;
    RegistryEntry entry{process.pid, process.startTime, process.launchOrder, process.bundleIdentifier, process.bundlePath};
    entry.role = role;
    if (role == InstanceRole::main) entry.observer = observer;
    std::lock_guard lock(mutex_);
    if (!makePrivateFolder(*folder_)) return false;
    return writeFileAtomically(*folder_, entry.fileName(), entry.text());
}

bool ProcessRegistry::readable() {
    if (!folder_) return false;
    std::lock_guard lock(mutex_);
    refreshLocked();
    return !readFailed_;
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
                // The folder went away: make it and watch it again at the next lookup. What was
                // known stays until the folder can be listed again.
                ::close(watchFd_);
                watchFd_ = -1;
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
    // Without a watch until now, a known entry may have changed unseen: each is checked again.
    const bool recheck = watchFd_ < 0;
    if (watchFd_ < 0) {
        // First use, the folder went away, or no watch can be had (then every lookup reads the
        // folder: slower, never wrong). Watch before reading, so no change goes unnoticed.
        if (!makePrivateFolder(*folder_)) {
            // Not readable now: what was known stays (ended processes still drop out).
            readFailed_ = true;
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
        readFailed_ = true;
        listed_ = false;
        return;
    }
    readFailed_ = false;
    std::map<std::string, std::optional<Member>> listed;
    while (const dirent* file = ::readdir(directory)) {
        const std::string name = file->d_name;
        if (!RegistryEntry::isEntryName(name)) continue;
        auto known = known_.find(name);
        listed[name] = !recheck && known != known_.end() ? std::move(known->second) : check(name);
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
                  handle, entry->role, entry->observer};
}

std::optional<ProcessRegistry::Member> ProcessRegistry::inspect(pid_t pid, const std::string& bundleIdentifier) {
    if (pid <= 0) return std::nullopt;
    auto handle = ProcessHandle::open(pid);
    const auto before = handle ? readProcessStatus(pid) : std::nullopt;
    if (!before || before->owner != ::geteuid()) return std::nullopt;
    const auto executable = executableOf(pid);
    const auto bundle = executable ? applicationBundleOfExecutable(*executable) : std::nullopt;
    if (!bundle || applicationBundleIdentifier(*bundle) != bundleIdentifier) return std::nullopt;
    // Still the process whose start time was read, so the executable read is that process's.
    if (handle->hasExited() || processStartTime(pid) != before->startTime) return std::nullopt;
    return Member{BundleProcess{pid, before->startTime, 0, *bundle, bundleIdentifier}, handle};
}

} // namespace platform
