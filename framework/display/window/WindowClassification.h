#pragma once
// What a presentation application's window shows. The hash is the case's position, so the
// values can key the window-factory map.
#include <cstddef>
#include <functional>

namespace velmora {

enum class WindowClassification {
    presentationView = 0,     // the slides the audience sees
    presenterView = 1,        // the presenter's own view
    nonPresentationView = 2,  // any other window of the application
};

} // namespace velmora

template <>
struct std::hash<velmora::WindowClassification> {
    std::size_t operator()(velmora::WindowClassification classification) const noexcept {
        return static_cast<std::size_t>(classification);
    }
};
