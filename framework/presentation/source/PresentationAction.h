#pragma once
// A slide-show command that an input event can mean. The hash is the case's position.
#include <cstddef>
#include <functional>

namespace velmora {

enum class PresentationAction {
    next = 0,      // show the next slide
    previous = 1,  // show the previous slide
    exit = 2,      // end the slide show
};

} // namespace velmora

template <>
struct std::hash<velmora::PresentationAction> {
    std::size_t operator()(velmora::PresentationAction action) const noexcept { return static_cast<std::size_t>(action); }
};
