/*
 * Implements the note's sequence-count protocol. publish takes the writer mutex, makes the count
 * odd, stores the bytes and length, then makes the count even. copyTo reads the count, copies, and
 * keeps the copy only when the count was even before and unchanged after.
 */
#include "platform/services/CrashNote.h"

namespace platform {

bool CrashNote::publish(std::string_view text) {
    std::lock_guard lock(writer_);
    const bool fits = text.size() <= capacity;
    const unsigned start = sequence_.load(std::memory_order_relaxed);
    sequence_.store(start + 1, std::memory_order_relaxed);
    // Keeps the odd count from being ordered after the byte stores that follow it.
    std::atomic_thread_fence(std::memory_order_release);
    const std::size_t size = fits ? text.size() : 0;
    for (std::size_t i = 0; i < size; ++i) bytes_[i].store(text[i], std::memory_order_relaxed);
    size_.store(size, std::memory_order_relaxed);
    sequence_.store(start + 2, std::memory_order_release);
    return fits;
}

std::size_t CrashNote::copyTo(char* out, std::size_t size) const noexcept {
    const unsigned before = sequence_.load(std::memory_order_acquire);
    // An odd count means a writer is mid-update.
    if (before % 2 != 0) return 0;
    const std::size_t length = size_.load(std::memory_order_relaxed);
    if (length > size) return 0;
    for (std::size_t i = 0; i < length; ++i) out[i] = bytes_[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // A changed count means a writer ran during the copy, so the bytes in out are discarded by
    // returning 0.
    return sequence_.load(std::memory_order_relaxed) == before ? length : 0;
}

} // namespace platform
