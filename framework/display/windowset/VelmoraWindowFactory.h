#pragma once
// Builds the poll window over the presentation view: a web view controller from the "Main"
// storyboard showing the loading page, then the poll page; borderless over the whole screen at
// the configured level; this application activated and the window made key. Immutable; main
// thread only.
#include "framework/display/windowset/WindowFactoryProtocol.h"
#include "framework/display/windows/VelmoraWindowProtocol.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <optional>

namespace velmora {

class WebViewController;

class VelmoraWindowFactory final : public WindowFactoryProtocol {
public:
    VelmoraWindowFactory(platform::WindowStyleMask styleMask, std::int32_t level,
                         std::optional<platform::Size> maxSize = std::nullopt);

    platform::WindowStyleMask styleMask() const { return styleMask_; }
    std::int32_t level() const { return level_; }
    const std::optional<platform::Size>& maxSize() const { return maxSize_; }

    // A new controller of the "Main" storyboard's scene "WebViewController"; null (reported
    // once) when the framework bundle cannot make one.
    static std::shared_ptr<WebViewController> webViewController();

    platform::Rect frame(const Display& forDisplay) const;

    // Null (reported once) when the storyboard, its outlets or the loading page are missing.
    std::shared_ptr<VelmoraWindowProtocol> velmoraWindow(
        const platform::Url& showWithURL, const Display& fullScreenAt,
        std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
        std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const;

    // The poll page of the specifications; null too when they give no URL.
    std::shared_ptr<WindowProtocol> window(const PresentationSlideSpecificationsProtocol& basedOnSpecifications,
                                           const Display& fullScreenAt,
                                           std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
                                           std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const override;

private:
    const platform::WindowStyleMask styleMask_;
    const std::int32_t level_;
    const std::optional<platform::Size> maxSize_;
};

} // namespace velmora
