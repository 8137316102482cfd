#pragma once
// Names the running process that shows a slide: where commands go and whose windows are covered.
#include <cstdint>

namespace velmora {

struct SlideSourceId {
    static SlideSourceId pid(std::int32_t processIdentifier) { return SlideSourceId{processIdentifier}; }

    std::int32_t processIdentifier = 0;

    bool operator==(const SlideSourceId&) const = default;
};

} // namespace velmora
