#pragma once
// The poll window over the presentation view. It turns input into slide-show actions by asking
// its presentation-action delegate, stores the last action for the manager to read when the
// window closes, and asks the delegate to close the windows on a later turn of the main queue.
// Main thread only.
#include "framework/display/manager/VelmoraWindowPresentationActionDelegate.h"
#include "framework/display/windows/VelmoraWindowProtocol.h"
#include "platform/appkit/Window.h"

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class VelmoraWindow final : public platform::Window, public VelmoraWindowProtocol {
public:
    VelmoraWindow(platform::Rect contentRect, platform::WindowStyleMask styleMask);
    // A window over a content view controller (whose view is loaded here), as the factory makes it.
    static std::shared_ptr<VelmoraWindow> withContentViewController(std::shared_ptr<platform::ViewController> controller);

    const std::optional<PresentationAction>& lastPresentationAction() const { return lastPresentationAction_; }
    // Every action chosen since the window opened and not yet handed over, in the order of the
    // input: a key that arrives while the set is closing still reaches the show.
    const std::vector<PresentationAction>& presentationActions() const { return presentationActions_; }
    // Hands the chosen actions over once; lastPresentationAction stays.
    std::vector<PresentationAction> takePresentationActions() { return std::exchange(presentationActions_, {}); }
    // An action was chosen: the window closes on a later turn of the main queue.
    bool isClosing() const { return !presentationActions_.empty(); }
    void setPresentationActionDelegate(std::weak_ptr<VelmoraWindowPresentationActionDelegate> delegate) {
        presentationActionDelegate_ = std::move(delegate);
    }
    // The platform has no title-bar property; poll windows never have one.
    bool hasTitleBar() const { return false; }

    // VelmoraWindowProtocol
    std::shared_ptr<WebViewControllerProtocol> webViewController() const override;
    std::shared_ptr<VelmoraWindowPresentationActionDelegate> presentationActionDelegate() const override {
        return presentationActionDelegate_.lock();
    }
    std::shared_ptr<const Display> screenDisplay() const override;
    std::shared_ptr<platform::WindowDelegate> delegate() const override { return Window::delegate(); }
    bool responds(const std::shared_ptr<platform::Event>& toEvent) override;
    void close() override { Window::close(); }

private:
    std::optional<PresentationAction> lastPresentationAction_;
    std::vector<PresentationAction> presentationActions_;
    std::weak_ptr<VelmoraWindowPresentationActionDelegate> presentationActionDelegate_;
};

} // namespace velmora
