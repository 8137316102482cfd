#pragma once
// Builds the presenter window over the presenter view from the "Presenter" storyboard: borderless
// over the whole screen at the configured level, showing the slide's notes, put in front without
// becoming key. Immutable; main thread only.
#include "framework/core/app/StoryboardSpecifications.h"
#include "framework/display/windowset/WindowFactoryProtocol.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <optional>

namespace platform {
class Storyboard;
}

namespace velmora {

class PresenterWindowFactory final : public WindowFactoryProtocol {
public:
    // "Presenter" in the framework's own bundle; made once.
    static const StoryboardSpecifications& defaultStoryboardSpecifications();

    // The storyboard is resolved here, once: the given one or the default.
    PresenterWindowFactory(platform::WindowStyleMask styleMask, std::int32_t level,
                           std::optional<platform::Size> maxSize = std::nullopt,
                           std::optional<StoryboardSpecifications> storyboardSpecs = std::nullopt);

    platform::WindowStyleMask styleMask() const { return styleMask_; }
    std::int32_t level() const { return level_; }
    const std::optional<platform::Size>& maxSize() const { return maxSize_; }
    const std::shared_ptr<platform::Storyboard>& storyboard() const { return storyboard_; }

    platform::Rect frame(const Display& forDisplay) const;

    // Null (reported once) when the storyboard does not give a window controller with a
    // PresenterWindow; the presentation-action delegate is not used.
    std::shared_ptr<WindowProtocol> window(const PresentationSlideSpecificationsProtocol& basedOnSpecifications,
                                           const Display& fullScreenAt,
                                           std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
                                           std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const override;

private:
    const platform::WindowStyleMask styleMask_;
    const std::int32_t level_;
    const std::optional<platform::Size> maxSize_;
    const std::shared_ptr<platform::Storyboard> storyboard_;
};

} // namespace velmora
