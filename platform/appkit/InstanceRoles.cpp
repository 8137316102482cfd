#include "platform/appkit/InstanceRoles.h"

#include "platform/appkit/ProcessRegistry.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Diagnostics.h"

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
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
    std::shared_ptr<RunningApplication> adopting;
    for (const auto& member : ProcessRegistry::shared().members(*identifier))
        if (member.role == InstanceRole::main && member.observer == self) {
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

// Waits for changes in the registry folder and has each looked at on the main queue. Runs for the
// rest of the process.
void watchFolder(int fd) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Drained in one go: one look covers every change that came together.
        while (::read(fd, buffer, sizeof buffer) > 0) {}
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
    const std::optional<pid_t> named =
        observer && !observer->isTerminated() ? std::optional(observer->processIdentifier()) : std::nullopt;
    if (!ProcessRegistry::shared().record(*own, InstanceRole::main, named))
        reportDiagnostic("The registry of running instances cannot record this instance's observer.");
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
    // Entries are written to a temporary file and renamed into place.
    if (::inotify_add_watch(fd, folder->c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
        ::close(fd);
        return;
    }
    std::thread(watchFolder, fd).detach();
    // A main instance may have named this process before the watch began.
    DispatchQueue::main()->async([] { checkAdoption(); });
}

} // namespace platform
