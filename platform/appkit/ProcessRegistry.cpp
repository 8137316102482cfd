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
#include <thread>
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

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// A folder (not a link: another user may plant one where ours was, in /tmp) of this user or the
// system's in which no one else can take a folder of ours away: no one else may write it, or it
// is sticky (/tmp).
bool isSafeParent(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_uid == ::geteuid() || info.st_uid == 0) && ((info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX));
}

// Makes the folder when missing (`made` tells whether it was), in a safe parent. Never makes the
// parent: a parent that vanished may be someone else's by now.
bool makePrivateFolder(const std::string& path, bool* made = nullptr) {
    if (made) *made = false;
    if (!isSafeParent(parentOf(path))) return false;
    if (::mkdir(path.c_str(), 0700) == 0) {
        if (made) *made = true;
    } else if (errno != EEXIST) {
        return false;
    }
    return isPrivateFolder(path);
}

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Why `folder` cannot hold the registry; none when it can: its parent is a folder of this user
// that no one else may write (made when missing), the folder itself is private (made when
// missing), and a file can be written there and its lock file opened.
std::optional<std::string> whyUnusable(const std::string& folder, bool* made) {
    *made = false;
    const auto slash = folder.rfind('/');
    if (folder.empty() || folder.front() != '/' || slash == std::string::npos || slash == 0)
        return std::string("not an absolute path below a folder");
    const std::string parent = folder.substr(0, slash);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return parent + ": " + reasonOf(errno);
    struct stat info {};
    // Not followed: a link another user planted (in /tmp, say) would lead into a folder of theirs.
    if (::lstat(parent.c_str(), &info) != 0) return parent + ": " + reasonOf(errno);
    if (S_ISLNK(info.st_mode)) return parent + " is a link";
    if (!S_ISDIR(info.st_mode)) return parent + " is not a folder";
    if (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) return parent + " is not this user's alone";
    if (::mkdir(folder.c_str(), 0700) == 0)
        *made = true;
    else if (errno != EEXIST)
        return reasonOf(errno);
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

ProcessRegistry::Turn::Turn(const std::string& folder, std::chrono::milliseconds limit)
    : fd_(::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ < 0) return;
    // flock() has no time limit of its own: the lock is tried, and tried again after a pause
    // that grows to a few milliseconds, until the limit.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + limit;
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const auto now = std::chrono::steady_clock::now();
        if (errno != EWOULDBLOCK || now >= deadline) {
            timedOut_ = errno == EWOULDBLOCK;
            waited_ = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    waited_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

ProcessRegistry::Turn::~Turn() {
    if (fd_ >= 0) ::close(fd_);  // also releases the lock
}

ProcessRegistry::Turn::Turn(Turn&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      timedOut_(std::exchange(other.timedOut_, false)),
      waited_(std::exchange(other.waited_, std::chrono::milliseconds(0))) {}

ProcessRegistry::Turn& ProcessRegistry::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        timedOut_ = std::exchange(other.timedOut_, false);
        waited_ = std::exchange(other.waited_, std::chrono::milliseconds(0));
    }
    return *this;
}

ProcessRegistry& ProcessRegistry::shared() {
    static auto* registry = [] {
        std::vector<std::string> refused;
        bool made = false;
        auto folder = firstUsableFolder(candidateFolders(), &refused, &made);
        // Once per process: each place passed over, and where the registry is instead.
        if (!refused.empty() || !folder) {
            std::string message = "The registry of running instances";
            for (const auto& line : refused) message += (&line == &refused.front() ? " cannot use " : "; nor ") + line;
            if (folder)
                message += "; it uses " + *folder + " instead.";
            else
                message += ". No place for it works: every launch looks for running instances through /proc instead "
                           "(and tells their roles by their arguments), and an observer watches the instance that "
                           "launched it.";
            reportDiagnostic(ProcessRegistry::diagnosticLabel, message);
        }
        auto* chosen = new ProcessRegistry(std::move(folder));
        // Without a private runtime folder (none set, as under ssh, su or cron; one not private;
        // one removed) the place a launch with one would choose was passed over as well: instances
        // may run there.
        chosen->chosenInDoubt_ = !refused.empty() || made || !runtimeFolder();
        chosen->keeping_ = true;
        return chosen;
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
                                                              std::vector<std::string>* refused, bool* made) {
    for (const auto& folder : candidates) {
        bool madeHere = false;
        const auto why = whyUnusable(folder, &madeHere);
        if (made) *made = madeHere;
        if (!why) return folder;
        if (refused) refused->push_back(folder + " (" + *why + ")");
    }
    return std::nullopt;
}

std::optional<std::string> ProcessRegistry::defaultFolder() {
    return firstUsableFolder(candidateFolders());
}

ProcessRegistry::Turn ProcessRegistry::takeTurn(std::chrono::milliseconds limit) const {
    if (!folder_ || readOnly_) return Turn();
    return Turn(*folder_, limit);
}

ProcessRegistry::ProcessRegistry(std::optional<std::string> folder, bool readOnly, pid_t keptProcess)
    : folder_(std::move(folder)), readOnly_(readOnly), keptProcess_(keptProcess > 0 ? keptProcess : ::getpid()) {}

ProcessRegistry::~ProcessRegistry() {
    if (watchFd_ >= 0) ::close(watchFd_);
}

std::optional<BundleProcess> ProcessRegistry::add(pid_t pid) {
    if (!folder_ || readOnly_ || pid <= 0) return std::nullopt;
    const auto before = readProcessStatus(pid);
    if (!before || before->owner != ::geteuid() || before->hasEnded()) return std::nullopt;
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
    std::unique_lock lock(mutex_);
    // The folder may have been cleaned away since it was made.
    if (!restoreLocked()) return std::nullopt;
    // A child entered after this process joined (the observer it launched) waits only what is left
    // of the limit: a holder that kept the lock through this process's own join is stopped.
    const bool own = pid == keptProcess_;
    const auto limit = own ? turnLimit : std::max(turnLimit - ownJoinWait_.load(), std::chrono::milliseconds(0));
    Turn turn(*folder_, limit);
    if (own) ownJoinWait_ = turn.waited();
    // A lock not had in time (its holder is stopped) still lets this process join: its entry is
    // one file renamed into place, and an order taken twice only ties two launches.
    if (!turn.held() && !turn.timedOut()) return std::nullopt;
    if (turn.timedOut())
        reportDiagnostic(ProcessRegistry::diagnosticLabel,
                         own ? "The registry of running instances in " + *folder_ + " stayed locked for " +
                                   std::to_string(turnLimit.count()) + " ms; this instance joins without its turn."
                             : "The registry of running instances in " + *folder_ + " is still locked; the process " +
                                   std::to_string(pid) + " joins without its turn.");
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
    if (pid == keptProcess_) {
        rememberOwnLocked(entry.fileName(), entry.text());
        lock.unlock();
        keepOwnEntry();
    }
    return BundleProcess{pid, before->startTime, entry.launchOrder, *bundle, *identifier};
}

void ProcessRegistry::remove(const BundleProcess& process) {
    if (!folder_ || readOnly_ || process.pid <= 0) return;
    const auto name = RegistryEntry{process.pid, process.startTime, 0, {}, {}}.fileName();
    {
        std::lock_guard lock(mutex_);
        ownEntries_.erase(name);
    }
    removeFile(name);
}

void ProcessRegistry::rememberOwnLocked(const std::string& name, const std::string& text) {
    ownEntries_[name] = text;
}

bool ProcessRegistry::restoreLocked() {
    bool made = false;
    if (!makePrivateFolder(*folder_, &made)) return false;
    bool written = true;
    for (const auto& [name, text] : ownEntries_) {
        // Unchanged entries are left alone: no write when nothing was lost.
        if (!made) {
            const auto present = readSmallFile(*folder_ + "/" + name);
            if (present && *present == text) continue;
        }
        written = writeFileAtomically(*folder_, name, text) && written;
    }
    return written;
}

bool ProcessRegistry::record(const BundleProcess& process, InstanceRole role, std::optional<pid_t> observer,
                             std::optional<std::uint64_t> observerStartTime) {
    if (!folder_ || readOnly_ || process.pid <= 0) return false;
    RegistryEntry entry{process.pid, process.startTime, process.launchOrder, process.bundleIdentifier, process.bundlePath};
    entry.role = role;
    if (role == InstanceRole::main) entry.observer = observer;
    if (role == InstanceRole::main && observer && *observer > 0) entry.observerStartTime = observerStartTime;
    std::lock_guard lock(mutex_);
    if (process.pid == keptProcess_) {
        // Kept even when it cannot be written now: it is written when the folder comes back.
        rememberOwnLocked(entry.fileName(), entry.text());
        return restoreLocked();
    }
    if (!restoreLocked()) return false;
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

// Restores the shared registry's entry of this process whenever its folder goes away (removed,
// moved) or is made again by someone else: a launch must never find the folder empty while this
// instance runs. Watches the folder and its parent; runs for the rest of the process.
class ProcessRegistryKeeper {
public:
    static void run(ProcessRegistry* registry) {
        const std::string folder = *registry->folder_;
        const std::string parent = parentOf(folder);
        const std::string name = folder.substr(parent.size() + 1);
        const int fd = ::inotify_init1(IN_CLOEXEC);
        if (fd < 0) return;
        int folderWatch = -1, parentWatch = -1;
        bool reported = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            if (parentWatch < 0)
                parentWatch = ::inotify_add_watch(fd, parent.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
            if (folderWatch < 0)
                folderWatch = ::inotify_add_watch(fd, folder.c_str(),
                                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW);
            // Without a watch (the parent went too) the folder is looked at once a second.
            pollfd entry{fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, folderWatch < 0 || parentWatch < 0 ? 1000 : -1);
            if (ready < 0 && errno != EINTR) return;
            bool restore = ready == 0;
            if (ready > 0) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                for (ssize_t at = 0; got > 0 && at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (event->wd == folderWatch && (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) {
                        if (event->mask & IN_IGNORED) folderWatch = -1;
                        restore = true;
                    } else if (event->wd == parentWatch && (event->mask & IN_IGNORED)) {
                        parentWatch = -1;
                    } else if (event->wd == parentWatch && event->len > 0 && name == event->name) {
                        restore = true;
                    } else if (event->mask & IN_Q_OVERFLOW) {
                        restore = true;
                    }
                }
            }
            if (!restore) continue;
            if (folderWatch >= 0) {
                // Moved away, or replaced: the watch follows the old folder, not the path.
                ::inotify_rm_watch(fd, folderWatch);
                folderWatch = -1;
            }
            bool restored = false;
            {
                std::lock_guard lock(registry->mutex_);
                restored = registry->restoreLocked();
            }
            // Said once per loss, not on every look while the place stays unusable.
            if (!restored && !reported)
                reportDiagnostic(ProcessRegistry::diagnosticLabel,
                                 "The registry of running instances in " + folder +
                                     " went away and cannot be made again with this instance's entry; launches "
                                     "look for running instances by other means meanwhile.");
            reported = !restored;
        }
    }
};

void ProcessRegistry::keepOwnEntry() {
    {
        std::lock_guard lock(mutex_);
        if (!keeping_ || !folder_) return;
        keeping_ = false;  // started once
    }
    std::thread(ProcessRegistryKeeper::run, this).detach();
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
    // The folder may have gone away since the last look (the watch then ends).
    if (watchFd_ >= 0 && takeChangesLocked()) changed = true;
    // Without a watch until now, a known entry may have changed unseen: each is checked again.
    const bool recheck = watchFd_ < 0;
    if (watchFd_ < 0) {
        // First use, the folder went away, or no watch can be had (then every lookup reads the
        // folder: slower, never wrong). Watch before reading, so no change goes unnoticed. A
        // folder made again gets the kept entries back first.
        if (readOnly_ ? !isPrivateFolder(*folder_) : !makePrivateFolder(*folder_)) {
            // Not readable now: what was known stays (ended processes still drop out).
            readFailed_ = true;
            return;
        }
        if (!readOnly_) {
            startWatchingLocked();
            restoreLocked();
        }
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
    // A kept entry someone deleted is written again, and counts.
    if (!readOnly_)
        for (const auto& [name, text] : ownEntries_)
            if (!listed.contains(name) && restoreLocked()) listed[name] = check(name);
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
    if (!status || status->startTime != entry->startTime || status->hasEnded() || handle->hasExited()) {
        // That process is gone (its identifier may name another one by now), or ended and waits to
        // be reaped: a zombie has no executable left to check, and runs no more.
        removeFile(name);
        return std::nullopt;
    }
    if (status->owner != ::geteuid()) return std::nullopt;
    // A process is known by the bundle it was launched from, whatever became of that file since
    // (an upgrade renamed a new one over it, or moved the old bundle away) or whichever tool runs
    // it (the link then names the tool): only a process of this user enters it in this private
    // folder, after checking its executable then, and the start time names that process. One that
    // runs another application's executable now (it exec'd one) is not ours any more.
    if (const auto executable = executableOf(entry->pid)) {
        const auto bundle = applicationBundleOfExecutable(*executable);
        const auto identifier = bundle ? applicationBundleIdentifier(*bundle) : std::nullopt;
        if (identifier && *identifier != entry->bundleIdentifier) {
            removeFile(name);
            return std::nullopt;
        }
    }
    if (applicationBundleIdentifier(entry->bundlePath) != entry->bundleIdentifier) return std::nullopt;
    return Member{BundleProcess{entry->pid, entry->startTime, entry->launchOrder, entry->bundlePath, entry->bundleIdentifier},
                  handle, entry->role, entry->observer, entry->observerStartTime};
}

std::vector<ProcessRegistry::Found> ProcessRegistry::earlierProcesses(const std::string& bundleIdentifier) {
    std::vector<Found> found;
    const pid_t self = ::getpid();
    const auto ownStart = processStartTime(self);
    if (!ownStart) return found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    std::vector<pid_t> earlier;
    while (const dirent* file = ::readdir(proc)) {
        const auto number = parseDecimal(file->d_name);
        if (!number || *number == 0 || *number > static_cast<std::uint64_t>(INT_MAX)) continue;
        const auto pid = static_cast<pid_t>(*number);
        if (pid == self) continue;
        // One small read for most processes: someone else's, or started after this one.
        const auto status = readProcessStatus(pid);
        if (!status || status->owner != ::geteuid() || status->hasEnded()) continue;
        if (status->startTime > *ownStart || (status->startTime == *ownStart && pid > self)) continue;
        earlier.push_back(pid);
    }
    ::closedir(proc);
    for (const pid_t pid : earlier) {
        auto member = inspect(pid, bundleIdentifier);
        if (!member) continue;
        const auto text = file::readRegular("/proc/" + std::to_string(pid) + "/cmdline", 1u << 16);
        if (text.outcome != file::RegularFileRead::Outcome::read) continue;
        std::vector<std::string> arguments;
        std::size_t start = 0;
        for (std::size_t at = 0; at < text.contents.size(); ++at)
            if (text.contents[at] == '\0') {
                arguments.push_back(text.contents.substr(start, at - start));
                start = at + 1;
            }
        if (!arguments.empty()) arguments.erase(arguments.begin());
        found.push_back({std::move(*member), std::move(arguments)});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.member.process.pid < b.member.process.pid; });
    return found;
}

std::optional<ProcessRegistry::Member> ProcessRegistry::identify(pid_t pid, std::uint64_t startTime,
                                                                const std::string& bundleIdentifier,
                                                                const std::string& bundlePath) {
    auto handle = ProcessHandle::open(pid);
    const auto status = handle ? readProcessStatus(pid) : std::nullopt;
    // The pidfd was opened first: with the start time matching after it, it holds that process.
    if (!status || status->owner != ::geteuid() || status->startTime != startTime || status->hasEnded() ||
        handle->hasExited())
        return std::nullopt;
    return Member{BundleProcess{pid, startTime, 0, bundlePath, bundleIdentifier}, handle};
}

std::optional<ProcessRegistry::Member> ProcessRegistry::inspect(pid_t pid, const std::string& bundleIdentifier) {
    if (pid <= 0) return std::nullopt;
    auto handle = ProcessHandle::open(pid);
    const auto before = handle ? readProcessStatus(pid) : std::nullopt;
    if (!before || before->owner != ::geteuid() || before->hasEnded()) return std::nullopt;
    const auto executable = executableOf(pid);
    const auto bundle = executable ? applicationBundleOfExecutable(*executable) : std::nullopt;
    if (!bundle || applicationBundleIdentifier(*bundle) != bundleIdentifier) return std::nullopt;
    // Still the process whose start time was read, so the executable read is that process's.
    if (handle->hasExited() || processStartTime(pid) != before->startTime) return std::nullopt;
    return Member{BundleProcess{pid, before->startTime, 0, *bundle, bundleIdentifier}, handle};
}

} // namespace platform
