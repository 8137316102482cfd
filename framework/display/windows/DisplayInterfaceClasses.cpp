/*
 * Registers factories for the poll display's window, its view controllers and the platform cells,
 * each under its interface-file name. The registration runs once per process, even when it is
 * called from several threads.
 */
#include "framework/display/windows/DisplayInterfaceClasses.h"

#include "framework/display/web/WebViewController.h"
#include "framework/display/windows/PresenterViewController.h"
#include "framework/display/windows/PresenterWindow.h"
#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/TextFieldCell.h"

#include <mutex>

namespace velmora {

void registerDisplayInterfaceClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::InterfaceClassRegistry;
        platform::TextFieldCell::registerInterfaceClass();
        // The storyboard's attributes are ignored: each "PresenterWindow" is made borderless with
        // an empty frame, and the presenter window factory later sets its own style and frame.
        InterfaceClassRegistry::registerClass("PresenterWindow", [](const platform::Dictionary&) {
            return std::static_pointer_cast<platform::Object>(
                std::make_shared<PresenterWindow>(platform::Rect{}, platform::Window::borderlessStyle));
        });
        InterfaceClassRegistry::registerDefaultConstructible<PresenterViewController>("PresenterViewController");
        platform::WebView::registerInterfaceClass();
        InterfaceClassRegistry::registerDefaultConstructible<WebViewController>("WebViewController");
    });
}

} // namespace velmora
