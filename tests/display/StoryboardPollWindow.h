/*
 * Builds poll windows for the page tests. The storyboard is read from the JSON file in this source
 * tree, and the controller's two web views load from a shared InMemoryPageLoader. The window is
 * then made borderless, given the requested frame, raised to the screen-saver level and brought to
 * the front. StoryboardPollWindowFactory adapts makePollWindow to WindowFactoryProtocol so that a
 * WindowSetFactory can use it.
 */
#pragma once
// A poll window built the way the factory builds it, but from this source tree's "Main"
// storyboard and with pages served from memory (the test executable has no framework bundle).
#include "framework/display/web/WebViewController.h"
#include "framework/display/windows/DisplayInterfaceClasses.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/display/windowset/WindowFactoryProtocol.h"
#include "framework/display/screen/Display.h"
#include "framework/presentation/parsing/PollSpecificationsProtocol.h"
#include "platform/appkit/Storyboard.h"
#include "platform/webkit/InMemoryPageLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::testing {

inline std::shared_ptr<platform::Storyboard> sourceMainStoryboard() {
    // Registration runs on every call, before the storyboard is parsed and any controller is
    // instantiated from it.
    registerDisplayInterfaceClasses();
    // __FILE__ is tests/display/StoryboardPollWindow.h, so three parent_path steps reach the root
    // of the source tree.
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream file(root / "framework" / "resources" / "Main.storyboard.json");
    std::ostringstream text;
    text << file.rdbuf();
    return platform::Storyboard::fromJson(text.str(), "Main");
}

struct PollWindowParts {
    std::shared_ptr<VelmoraWindow> window;
    std::shared_ptr<WebViewController> controller;
};

inline PollWindowParts makePollWindow(const std::shared_ptr<platform::InMemoryPageLoader>& pages,
                                      const platform::Url& url, const platform::Rect& frame,
                                      std::weak_ptr<VelmoraWindowPresentationActionDelegate> actionDelegate,
                                      std::weak_ptr<platform::WindowDelegate> windowDelegate) {
    auto controller =
        std::dynamic_pointer_cast<WebViewController>(sourceMainStoryboard()->instantiateController("WebViewController"));
    // Called for its effect of loading the controller's view before its web views are reached
    // below.
    controller->view();
    // The poll web view and the loading web view both take the same in-memory loader, so a page a
    // test holds or fails affects both.
    controller->webView()->setPageLoader(pages);
    controller->loadingWebView()->setPageLoader(pages);
    auto window = VelmoraWindow::withContentViewController(controller);
    window->setDelegate(std::move(windowDelegate));
    window->setPresentationActionDelegate(std::move(actionDelegate));
    // The window delegate and the action delegate are set before the load starts.
    controller->loadURL(url);
    window->setStyleMask(platform::Window::borderlessStyle);
    window->setFrame(frame, true);
    // This runs after setFrame, so the web views are laid out against the window's new frame.
    controller->layoutWebViews();
    window->setLevel(platform::Window::levelForKey(platform::Window::screenSaverLevelKey));
    window->makeKeyAndOrderFront(nullptr);
    return {window, controller};
}

// The poll window factory over makePollWindow.
class StoryboardPollWindowFactory final : public WindowFactoryProtocol {
public:
    explicit StoryboardPollWindowFactory(std::shared_ptr<platform::InMemoryPageLoader> pages) : pages_(std::move(pages)) {}

    std::shared_ptr<WindowProtocol> window(const PresentationSlideSpecificationsProtocol& specifications,
                                           const Display& screen,
                                           std::weak_ptr<VelmoraWindowPresentationActionDelegate> actionDelegate,
                                           std::weak_ptr<platform::WindowDelegate> windowDelegate) const override {
        const auto poll = specifications.specifications();
        // A slide without poll specifications, or poll specifications without a URL, falls back to
        // the page address the page tests register in SetUp.
        const auto url = poll ? poll->url() : std::nullopt;
        // Only the window is returned; tests reach the controller again through the window's
        // webViewController.
        return makePollWindow(pages_, url.value_or(*platform::Url::parse("https://slides.example/none")), screen.frame(),
                              std::move(actionDelegate), std::move(windowDelegate))
            .window;
    }

private:
    std::shared_ptr<platform::InMemoryPageLoader> pages_;
};

} // namespace velmora::testing
