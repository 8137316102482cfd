#pragma once
// Waiting on a condition that other threads bring about and that raises no event of its own (a
// count of running loads, say): polled until it holds or a generous bound passes.
#include <chrono>
#include <functional>
#include <thread>

namespace velmora::testing {

inline constexpr std::chrono::seconds eventTimeout{30};  // generous: sanitizer builds on a loaded machine

// Whether `holds` became true within eventTimeout.
inline bool eventually(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + eventTimeout;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace velmora::testing
