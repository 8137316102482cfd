#pragma once
// Opens one window per classified window that has a factory and a screen, in the classifier's
// order, and keeps the first poll window and the first presenter window as the set. Any window
// built but not kept (a presenter window without a poll window, a second one of a kind) is closed
// again before the set is given, so nothing stays on screen that nobody owns. Immutable.
#include "framework/display/window/WindowClassification.h"
#include "framework/display/windowset/WindowFactoryProtocol.h"
#include "framework/display/windowset/WindowSetFactoryProtocol.h"

#include <memory>
#include <unordered_map>

namespace velmora {

class WindowSetFactory final : public WindowSetFactoryProtocol {
public:
    using WindowFactories = std::unordered_map<WindowClassification, std::shared_ptr<const WindowFactoryProtocol>>;

    explicit WindowSetFactory(WindowFactories windowFactories) : windowFactories_(std::move(windowFactories)) {}

    const WindowFactories& windowFactories() const { return windowFactories_; }

    std::shared_ptr<WindowSetProtocol> windowSet(
        const PresentationSlideSpecificationsProtocol& basedOnSpecifications, const DisplaySetProtocol& forScreens,
        std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
        std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const override;

private:
    const WindowFactories windowFactories_;
};

} // namespace velmora
