#include "platform/appkit/InstanceRoles.h"

#include "platform/appkit/ProcessRegistry.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Diagnostics.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

struct State {
    std::mutex mutex;
    InstanceRole role = InstanceRole::undecided;
    std::shared_ptr<RunningApplication> claimed;
    InstanceRoles::AdoptionHandler adoptionHandler;
    std::weak_ptr<RunningApplication> adoptedBy;  // the last main instance reported
    bool watching = false;
};

State& state() {
    static auto* instance = new State;
    return *instance;
}

// On the main queue: reports the main instance that names this process as its observer, when it
// is not the one reported last.
void checkAdoption() {
    const auto identifier = RunningApplication::current()->bundleIdentifier();
    if (!identifier) return;
    const pid_t self = ::getpid();
    const auto ownStart = RunningApplication::current()->launchTime();
    std::shared_ptr<RunningApplication> adopting;
    // Named by identifier and start time: an entry left naming an earlier observer with this
    // identifier is not about this process.
    for (const auto& member : ProcessRegistry::shared().members(*identifier))
        if (member.role == InstanceRole::main && member.observer == self &&
            (!member.observerStartTime || member.observerStartTime == ownStart)) {
            adopting = RunningApplicationRegistry::forRegisteredProcess(member);
            break;
        }
    if (!adopting) return;
    InstanceRoles::AdoptionHandler handler;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.adoptedBy.lock() == adopting) return;
        s.adoptedBy = adopting;
        handler = s.adoptionHandler;
    }
    if (handler) handler(adopting);
}

// Entries are written to a temporary file and renamed into place.
constexpr std::uint32_t entryChanges = IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;

// Waits for changes in the registry folder and has each looked at on the main queue. The folder
// may be removed and made again while this runs (its entries are then written anew): its parent is
// watched too, and the folder's watch is taken up again once it is back. Runs for the rest of the
// process.
constexpr std::uint32_t folderMade = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

std::string parentOf(const std::string& folder) {
    return folder.substr(0, folder.rfind('/'));
}

void watchFolder(int fd, std::string folder, int folderWatch, int parentWatch) {
    const std::string parent = parentOf(folder);
    const std::string name = folder.substr(parent.size() + 1);
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        // Without a watch on the folder it is looked for once a second.
        const int ready = ::poll(&entry, 1, folderWatch < 0 || parentWatch < 0 ? 1000 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bool look = ready == 0;
        // Drained in one go: one look covers every change that came together.
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_IGNORED) {
                    // The folder (or its parent) went away: its watch has ended.
                    if (event->wd == folderWatch) folderWatch = -1;
                    if (event->wd == parentWatch) parentWatch = -1;
                    look = true;
                } else if (event->wd != parentWatch || (event->len > 0 && name == event->name)) {
                    look = true;
                }
            }
        }
        if (!look) continue;
        if (parentWatch < 0) parentWatch = ::inotify_add_watch(fd, parent.c_str(), folderMade);
        // Watched again before the look, so no entry written meanwhile goes unseen.
        if (folderWatch < 0) folderWatch = ::inotify_add_watch(fd, folder.c_str(), entryChanges);
        DispatchQueue::main()->async([] { checkAdoption(); });
    }
}

} // namespace

InstanceRole InstanceRoles::role() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.role;
}

std::shared_ptr<RunningApplication> InstanceRoles::claimedObserver() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.claimed;
}

void InstanceRoles::settled(InstanceRole role, std::shared_ptr<RunningApplication> claimed) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.role = role;
    s.claimed = std::move(claimed);
}

void InstanceRoles::recordObserver(const std::shared_ptr<RunningApplication>& observer) {
    if (role() != InstanceRole::main) return;
    const auto own = RunningApplicationRegistry::ownProcess();
    if (!own) return;
    const bool runs = observer && !observer->isTerminated();
    const std::optional<pid_t> named = runs ? std::optional(observer->processIdentifier()) : std::nullopt;
    const auto startTime = runs ? observer->launchTime() : std::nullopt;
    if (!ProcessRegistry::shared().record(*own, InstanceRole::main, named, startTime))
        reportDiagnostic(ProcessRegistry::diagnosticLabel,
                         "The registry of running instances cannot record this instance's observer.");
}

void InstanceRoles::watchForAdoption(AdoptionHandler handler) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.adoptionHandler = std::move(handler);
        if (s.watching) return;
        s.watching = true;
    }
    const auto& folder = ProcessRegistry::shared().folder();
    if (!folder) return;
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return;
    // Both watches begin before the first look below.
    const int folderWatch = ::inotify_add_watch(fd, folder->c_str(), entryChanges);
    const int parentWatch = ::inotify_add_watch(fd, parentOf(*folder).c_str(), folderMade);
    std::thread(watchFolder, fd, *folder, folderWatch, parentWatch).detach();
    // A main instance may have named this process before the watch began.
    DispatchQueue::main()->async([] { checkAdoption(); });
}

} // namespace platform
