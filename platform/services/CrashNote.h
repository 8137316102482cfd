#pragma once
// A short text prepared ahead of a crash for the crash handler to copy into its record: the
// handler may neither allocate nor lock, so the text lives in a fixed buffer guarded by a
// sequence count. A writer (any thread; writers are serialized by the note) bumps the count to
// odd, stores the bytes, and bumps it to even; a reader that sees the count odd or changed while
// it copied (the crash hit a writer) leaves the text out rather than copy a torn one.
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>

namespace platform {

class CrashNote {
public:
    static constexpr std::size_t capacity = 4096;

    // Replaces the text; false (and the note emptied) when it is longer than the capacity.
    bool publish(std::string_view text);
    // Copies the text into `out` (at most `size` bytes) and returns its length: 0 when the note
    // is empty, torn by a writer or does not fit. Async-signal-safe.
    std::size_t copyTo(char* out, std::size_t size) const noexcept;

private:
    std::mutex writer_;
    std::atomic<unsigned> sequence_{0};
    std::atomic<std::size_t> size_{0};
    std::array<std::atomic<char>, capacity> bytes_{};
    static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<char>::is_always_lock_free);
};

} // namespace platform
