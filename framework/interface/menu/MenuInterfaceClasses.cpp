/*
 * Registers the text-field cell class and AboutViewController, under that name, for interface
 * files.
 */
#include "framework/interface/menu/MenuInterfaceClasses.h"

#include "framework/interface/about/AboutViewController.h"
#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/TextFieldCell.h"

#include <mutex>

namespace velmora {

void registerMenuInterfaceClasses() {
    static std::once_flag once;
    // call_once makes repeated or concurrent calls wait for the single registration and then skip
    // it.
    std::call_once(once, [] {
        platform::TextFieldCell::registerInterfaceClass();
        platform::InterfaceClassRegistry::registerDefaultConstructible<AboutViewController>("AboutViewController");
    });
}

} // namespace velmora
