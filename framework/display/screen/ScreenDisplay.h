#pragma once
// A screen of the system as a Display. The identifier is the number under "NSScreenNumber" of
// the screen's device description, not its place in the screen list. Immutable; any thread.
#include "framework/display/screen/Display.h"
#include "platform/appkit/Screen.h"

#include <memory>
#include <vector>

namespace velmora {

class ScreenDisplay final : public Display {
public:
    // `screen` must not be null.
    explicit ScreenDisplay(std::shared_ptr<const platform::Screen> screen);

    // The system's screens as displays, the main screen first; empty when there is none.
    static std::vector<std::shared_ptr<const Display>> screens();

    const std::shared_ptr<const platform::Screen>& screen() const { return screen_; }

    // 0 (no display) when the device description holds no unsigned 32-bit number there.
    std::uint32_t displayId() const override { return displayId_; }
    platform::Rect frame() const override { return screen_->frame(); }
    std::shared_ptr<const Image> image() const override;

private:
    const std::shared_ptr<const platform::Screen> screen_;
    const std::uint32_t displayId_;
};

} // namespace velmora
