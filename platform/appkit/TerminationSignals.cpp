#include "platform/appkit/TerminationSignals.h"

#include <csignal>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

using Callback = std::shared_ptr<const std::function<void(int)>>;
using Hook = std::shared_ptr<const std::function<void()>>;

// Never destroyed: the signal thread runs until the process ends, also while exit() destroys
// other values.
struct SignalState {
    std::mutex mutex;
    Callback callback;
    Hook endingHook;
    std::chrono::milliseconds grace = defaultQuitGrace;
    std::optional<Clock::time_point> firstSignal;  // the quit started then
    std::uint64_t installation = 0;                 // a quit of an earlier installation is not ended
    bool started = false;
};

SignalState& state() {
    static auto* instance = new SignalState;
    return *instance;
}

// Ends the process by the signal, as its default action does: raised on this thread with the
// default disposition and the signal unblocked.
[[noreturn]] void endBySignal(int signalNumber) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);  // only if the default action did not end the process
}

// Takes (and drops) every further signal until `deadline`: the quit under way goes on meanwhile.
void waitOutGrace(Clock::time_point deadline) {
    const sigset_t set = terminationSet();
    for (auto left = deadline - Clock::now(); left > Clock::duration::zero(); left = deadline - Clock::now()) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
        const timespec timeout{static_cast<std::time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
        ::sigtimedwait(&set, nullptr, &timeout);
    }
}

// Said on standard error without the stdio locks a stuck thread may hold.
void sayStuck(std::chrono::milliseconds grace) {
    const std::string text = "Quitting did not finish within " + std::to_string(grace.count()) +
                             " ms of the first termination signal; ending now\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
}

void take(int signalNumber) {
    Callback callback;
    std::optional<Clock::time_point> first;
    std::chrono::milliseconds grace{};
    std::uint64_t installation = 0;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        callback = s.callback;
        first = s.firstSignal;
        if (!first) s.firstSignal = Clock::now();
        grace = s.grace;
        installation = s.installation;
    }
    if (!first) {
        if (callback && *callback) (*callback)(signalNumber);
        return;
    }
    // Quitting is under way: a quit that ends in time ends the process itself.
    waitOutGrace(*first + grace);
    Hook hook;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.installation != installation) return;
        hook = s.endingHook;
    }
    sayStuck(grace);
    if (hook && *hook) (*hook)();
    endBySignal(signalNumber);
}

void takeSignals() {
    const sigset_t set = terminationSet();
    for (;;) {
        siginfo_t info{};
        const int signalNumber = ::sigwaitinfo(&set, &info);
        if (signalNumber > 0) take(signalNumber);
    }
}

} // namespace

void blockTerminationSignals() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void installTerminationSignals(std::function<void(int signalNumber)> onSignal, std::chrono::milliseconds grace) {
    // Before the signal thread exists, so it starts with the signals blocked, as sigwaitinfo needs.
    blockTerminationSignals();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.callback = std::make_shared<const std::function<void(int)>>(std::move(onSignal));
    s.grace = grace;
    s.firstSignal.reset();
    ++s.installation;
    if (s.started) return;
    s.started = true;
    std::thread(takeSignals).detach();
}

void setTerminationEndingHook(std::function<void()> hook) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.endingHook = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

} // namespace platform
