#pragma once
// A window factory that builds bare poll or presenter windows (no interface files, no page) over
// the whole screen, at the screen-saver level, and counts our visible windows at each build.
#include "framework/display/screen/Display.h"
#include "framework/display/windows/PresenterWindow.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/display/windowset/WindowFactoryProtocol.h"
#include "platform/appkit/Application.h"
#include "platform/desktop/Desktop.h"

#include <memory>
#include <vector>

namespace velmora::testing {

class PlainWindowFactory final : public WindowFactoryProtocol {
public:
    enum class Kind { poll, presenter };
    explicit PlainWindowFactory(Kind kind) : kind_(kind) {}

    std::shared_ptr<WindowProtocol> window(const PresentationSlideSpecificationsProtocol&, const Display& screen,
                                           std::weak_ptr<VelmoraWindowPresentationActionDelegate> actionDelegate,
                                           std::weak_ptr<platform::WindowDelegate> windowDelegate) const override {
        auto desktop = platform::Desktop::current();
        visibleWhenBuilt.push_back(desktop->windowServer().windowsOf(desktop->ownProcessIdentifier()).size());
        std::shared_ptr<platform::Window> made;
        std::shared_ptr<WindowProtocol> result;
        if (kind_ == Kind::poll) {
            auto window = std::make_shared<VelmoraWindow>(screen.frame(), platform::Window::borderlessStyle);
            window->setPresentationActionDelegate(actionDelegate);
            made = window;
            result = window;
        } else {
            auto window = std::make_shared<PresenterWindow>(screen.frame(), platform::Window::borderlessStyle);
            made = window;
            result = window;
        }
        made->setDelegate(windowDelegate);
        made->setLevel(platform::Window::levelForKey(platform::Window::screenSaverLevelKey));
        made->orderFront(nullptr);
        built.push_back(made);
        return result;
    }

    // Our windows on the window server when each window was asked for.
    mutable std::vector<std::size_t> visibleWhenBuilt;
    mutable std::vector<std::weak_ptr<platform::Window>> built;

private:
    Kind kind_;
};

} // namespace velmora::testing
