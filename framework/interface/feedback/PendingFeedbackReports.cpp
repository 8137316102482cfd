/*
 * Counts the cancelled sends whose failure report is still due, in one process-wide record guarded
 * by a mutex, together with the callbacks waiting for that count to reach zero. begin raises the
 * count. end lowers it and, at zero, takes every waiter and posts it to the main queue.
 * whenNoneLeft either queues a waiter with a timeout or posts it at once. Each waiter's once_flag
 * lets the zero-count path and the timeout race while only the first of them runs the callback.
 */
#include "framework/interface/feedback/PendingFeedbackReports.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// A waiter runs once, whether the last report or its patience comes first.
struct Waiter {
    std::once_flag once;
    std::function<void()> then;
    void run() {
        // The callback is moved out before being called, so whatever it captured is released once
        // it has run.
        std::call_once(once, [this] { std::exchange(then, nullptr)(); });
    }
};

struct State {
    std::mutex mutex;
    std::size_t pending = 0;
    std::vector<std::shared_ptr<Waiter>> waiters;
};

State& state() {
    // The record is deliberately leaked, so it survives static destruction at process exit.
    static auto* instance = new State;  // never destroyed: used until the process exits
    return *instance;
}

void runOnMain(const std::shared_ptr<Waiter>& waiter) {
    // Always asynchronous, even from the main thread, so the callback never runs inside its
    // caller.
    platform::DispatchQueue::main()->async([waiter] { waiter->run(); });
}

} // namespace

void PendingFeedbackReports::begin() {
    std::lock_guard lock(state().mutex);
    ++state().pending;
}

void PendingFeedbackReports::end() {
    std::vector<std::shared_ptr<Waiter>> ready;
    {
        std::lock_guard lock(state().mutex);
        // The count never drops below zero. An end without a begin still releases any waiters
        // while the count is zero.
        if (state().pending > 0) --state().pending;
        // Waiters are taken under the lock but dispatched after it is released.
        if (state().pending == 0) ready.swap(state().waiters);
    }
    // A waiter whose timeout already fired is dispatched again here; its once_flag makes the
    // second run do nothing.
    for (const auto& waiter : ready) runOnMain(waiter);
}

std::size_t PendingFeedbackReports::count() {
    std::lock_guard lock(state().mutex);
    return state().pending;
}

void PendingFeedbackReports::whenNoneLeft(std::function<void()> then) {
    auto waiter = std::make_shared<Waiter>();
    waiter->then = std::move(then);
    {
        std::lock_guard lock(state().mutex);
        // The check and the queueing share one lock, so an end() running concurrently either sees
        // this waiter or has already brought the count to zero.
        if (state().pending > 0) {
            state().waiters.push_back(waiter);
            // The timer is set whether or not the count reaches zero first. For example, with one
            // pending, an end() after 2 s runs the callback, and the timer firing at 10 s finds it
            // already run.
            platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + patienceSeconds,
                                                        [waiter] { waiter->run(); });
            return;
        }
    }
    // Nothing is pending: the callback still waits for a later main-queue turn.
    runOnMain(waiter);
}

} // namespace velmora
