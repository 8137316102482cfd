/*
 * Builds the presenter window: the constructor registers the interface classes, then resolves the
 * storyboard once. Each window call instantiates the storyboard's initial window controller and
 * fills the notes cell from the slide. It then applies the delegate, style, frame and level before
 * ordering the window to the front. Any missing piece is reported through ResourceFault and gives
 * no window.
 */
#include "framework/display/windowset/PresenterWindowFactory.h"

#include "framework/core/app/VelmoraBundles.h"
#include "framework/display/screen/Display.h"
#include "framework/display/windows/DisplayInterfaceClasses.h"
#include "framework/display/windows/PresenterWindow.h"
#include "framework/display/windowset/FullScreenFrame.h"
#include "framework/display/windowset/ResourceFault.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Storyboard.h"
#include "platform/appkit/View.h"
#include "platform/appkit/WindowController.h"

namespace velmora {

namespace {

// The factory itself as the sender of window calls.
class PresenterWindowFactorySender final : public platform::Object {};

} // namespace

const StoryboardSpecifications& PresenterWindowFactory::defaultStoryboardSpecifications() {
    // Allocated on the heap and never freed, so the returned reference stays valid for the life of
    // the process.
    static const auto* specifications =
        new StoryboardSpecifications(StoryboardSpecifications::name(VelmoraBundles::framework(), "Presenter"));
    return *specifications;
}

PresenterWindowFactory::PresenterWindowFactory(platform::WindowStyleMask styleMask, std::int32_t level,
                                               std::optional<platform::Size> maxSize,
                                               std::optional<StoryboardSpecifications> storyboardSpecs)
    : styleMask_(styleMask), level_(level), maxSize_(maxSize),
      storyboard_((registerDisplayInterfaceClasses(),
                   (storyboardSpecs ? *storyboardSpecs : defaultStoryboardSpecifications()).actualStoryboard())) {}

platform::Rect PresenterWindowFactory::frame(const Display& forDisplay) const {
    return fullScreenFrame(forDisplay.frame(), maxSize_);
}

std::shared_ptr<WindowProtocol> PresenterWindowFactory::window(
    const PresentationSlideSpecificationsProtocol& basedOnSpecifications, const Display& fullScreenAt,
    std::weak_ptr<VelmoraWindowPresentationActionDelegate>, std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const {
    if (!storyboard_) {
        ResourceFault::reportMissing("Presenter storyboard");
        return nullptr;
    }
    auto controller = std::dynamic_pointer_cast<platform::WindowController>(storyboard_->instantiateInitialController());
    auto window = controller ? std::dynamic_pointer_cast<PresenterWindow>(controller->window()) : nullptr;
    if (!window) {
        ResourceFault::reportMissing("Presenter storyboard's presenter window");
        return nullptr;
    }
    // A content controller of another kind skips the notes entirely; only a presenter controller
    // without its notesField cell fails the call.
    if (auto notes = window->presenterViewController()) {
        if (!notes->notesField()) {
            ResourceFault::reportMissing("Presenter storyboard's notesField outlet");
            return nullptr;
        }
        const auto slide = basedOnSpecifications.slide();
        // No slide, or a slide without notes, shows an empty cell.
        notes->setSlideNotes(slide ? slide->notes() : std::string());
    }
    window->setDelegate(std::move(withWindowDelegate));
    window->setStyleMask(styleMask_);
    window->setFrame(frame(fullScreenAt), true);
    // The configured level is a key that is mapped to the platform's window level.
    window->setLevel(platform::Window::levelForKey(level_));
    if (auto current = platform::RunningApplication::current())
        current->activate(platform::RunningApplication::activateIgnoringOtherApps);
    if (auto view = window->contentView())
        if (auto layer = view->layer()) layer->setBackgroundColor(platform::Color::black());
    // orderFront, unlike makeKeyAndOrderFront in the poll factory, brings the window forward
    // without making it key.
    window->orderFront(std::make_shared<PresenterWindowFactorySender>());
    // The window controller is not kept: the set owns the window itself.
    return window;
}

} // namespace velmora
