#pragma once
// A bound on the bytes a series of loads may bring in together: a page's frames, say. Every body
// byte is taken from the budget as it arrives; a take that would go past it is refused, the load
// that asked is cut off, and from then on isSpent() says so (no further frame is started).
// Thread-safe: the loads run on loader threads at once.
#include <atomic>
#include <cstddef>

namespace platform {

class ByteBudget {
public:
    // One page with all its frames: far above what a poll page and its frames need, far below
    // what would weigh on the memory of the presenter's computer.
    static constexpr std::size_t pageBytes = 16u * 1024u * 1024u;

    explicit ByteBudget(std::size_t bytes) : limit_(bytes) {}

    std::size_t limit() const { return limit_; }
    std::size_t remaining() const {
        const auto used = used_.load();
        return used < limit_ ? limit_ - used : 0;
    }
    // Whether a take was refused: the loads under the budget asked for more than it holds.
    bool isSpent() const { return spent_.load(); }

    // Takes `bytes`, or nothing when they would go past the limit (then the budget is spent).
    bool take(std::size_t bytes) {
        auto used = used_.load();
        do {
            if (bytes > limit_ - used) {
                spent_.store(true);
                return false;
            }
        } while (!used_.compare_exchange_weak(used, used + bytes));
        return true;
    }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
    std::atomic<bool> spent_{false};
};

} // namespace platform
