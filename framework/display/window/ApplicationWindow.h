#pragma once
// One window-list entry turned into a window value. Immutable.
#include "framework/display/window/ApplicationWindowProtocol.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace velmora {

class ApplicationWindow final : public ApplicationWindowProtocol {
public:
    // Null unless the entry holds a rectangle dictionary under "kCGWindowBounds", text under
    // "kCGWindowName" and integral numbers under "kCGWindowLayer" and "kCGWindowNumber".
    static std::shared_ptr<const ApplicationWindow> make(const platform::Dictionary& windowDictionary);

    platform::Rect bounds() const override { return bounds_; }
    std::int64_t layer() const override { return layer_; }
    const std::string& name() const override { return name_; }
    std::int64_t number() const override { return number_; }

private:
    ApplicationWindow(platform::Rect bounds, std::int64_t layer, std::string name, std::int64_t number)
        : bounds_(bounds), layer_(layer), name_(std::move(name)), number_(number) {}

    const platform::Rect bounds_;
    const std::int64_t layer_;
    const std::string name_;
    const std::int64_t number_;
};

} // namespace velmora
