#pragma once
// A one-way flag that threads raise and tests wait for with a bound, never a sleep.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::testing {

class Signal {
public:
    void raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        condition_.notify_all();
    }

    bool waitFor(std::chrono::seconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return condition_.wait_for(lock, bound, [&] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool raised_ = false;
};

} // namespace platform::testing
