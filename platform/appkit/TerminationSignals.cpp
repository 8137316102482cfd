#include "platform/appkit/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> signalPipeWriteEnd{-1};

extern "C" void onTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    const int fd = signalPipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

struct SignalState {
    std::mutex mutex;
    std::shared_ptr<const std::function<void(int)>> callback;
    bool installed = false;
};

SignalState& state() {
    static auto* instance = new SignalState;
    return *instance;
}

void readSignals(int readEnd) {
    for (;;) {
        unsigned char byte = 0;
        const auto got = ::read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        std::shared_ptr<const std::function<void(int)>> callback;
        {
            std::lock_guard lock(state().mutex);
            callback = state().callback;
        }
        if (callback && *callback) (*callback)(byte);
    }
}

} // namespace

void installTerminationSignals(std::function<void(int signalNumber)> onSignal) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.callback = std::make_shared<const std::function<void(int)>>(std::move(onSignal));
    if (s.installed) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // A full pipe must never block the handler; the reader blocks.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    s.installed = true;
    signalPipeWriteEnd.store(fds[1]);
    std::thread([readEnd = fds[0]] { readSignals(readEnd); }).detach();

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace platform
