#pragma once
// A window of a presentation application on the window server, by its bounds (y down).
#include "framework/display/window/ApplicationWindowProtocol.h"

#include <string>
#include <utility>

namespace velmora::testing {

class StubApplicationWindow final : public ApplicationWindowProtocol {
public:
    explicit StubApplicationWindow(platform::Rect bounds, std::string name = {}) : bounds_(bounds), name_(std::move(name)) {}
    platform::Rect bounds() const override { return bounds_; }
    std::int64_t layer() const override { return 0; }
    const std::string& name() const override { return name_; }
    std::int64_t number() const override { return 1; }

private:
    platform::Rect bounds_;
    std::string name_;
};

} // namespace velmora::testing
