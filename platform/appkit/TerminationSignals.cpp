#include "platform/appkit/TerminationSignals.h"

#include <csignal>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

using Callback = std::shared_ptr<const std::function<void(int)>>;

// Never destroyed: the signal thread runs until the process ends, also while exit() destroys
// other values.
struct SignalState {
    std::mutex mutex;
    Callback callback;
    bool delivered = false;  // the callback had its signal; the next one ends the process
    bool started = false;
};

SignalState& state() {
    static auto* instance = new SignalState;
    return *instance;
}

// Ends the process by the signal, as its default action does: raised on this thread with the
// default disposition and the signal unblocked.
[[noreturn]] void endAtOnce(int signalNumber) {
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

void take(int signalNumber) {
    Callback callback;
    bool again = false;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        callback = s.callback;
        again = s.delivered;
        s.delivered = true;
    }
    // Quitting is under way (or stuck): the signal must still end the process.
    if (again) endAtOnce(signalNumber);
    if (callback && *callback) (*callback)(signalNumber);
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

void installTerminationSignals(std::function<void(int signalNumber)> onSignal) {
    // Before the signal thread exists, so it starts with the signals blocked, as sigwaitinfo needs.
    blockTerminationSignals();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.callback = std::make_shared<const std::function<void(int)>>(std::move(onSignal));
    s.delivered = false;
    if (s.started) return;
    s.started = true;
    std::thread(takeSignals).detach();
}

} // namespace platform
