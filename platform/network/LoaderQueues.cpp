#include "platform/network/LoaderQueues.h"

#include <array>
#include <atomic>
#include <string>

namespace platform {

std::shared_ptr<DispatchQueue> LoaderQueues::next() {
    static constexpr std::size_t count = 4;
    static const auto* queues = [] {
        auto* made = new std::array<std::shared_ptr<DispatchQueue>, count>;
        for (std::size_t i = 0; i < count; ++i) (*made)[i] = DispatchQueue::makeSerial("velmora.url-loader." + std::to_string(i));
        return made;
    }();
    static std::atomic<std::size_t> turn{0};
    return (*queues)[turn.fetch_add(1, std::memory_order_relaxed) % count];
}

} // namespace platform
