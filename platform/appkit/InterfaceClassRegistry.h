#pragma once
// The classes interface files can make, by class name. appkit's own classes ("View", "Button",
// "TextField", "ImageView", "PopUpButton", "StackView", "ViewController", "Window", "WindowController") are always there; other classes register
// themselves (a later registration of a name replaces the earlier one). A factory gets the
// element's attributes, in which nested elements are already made (as object values), and makes
// a fresh object; the storyboard then applies the common attributes (frames, titles, ...).
// Thread-safe.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class InterfaceClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>(const Dictionary& attributes)>;

    static void registerClass(const std::string& className, Factory factory);
    static bool isRegistered(const std::string& className);
    // Null for an unknown class or when the factory gives nothing.
    static std::shared_ptr<Object> make(const std::string& className, const Dictionary& attributes);

    // Registers T, made with its default constructor.
    template <class T>
    static void registerDefaultConstructible(const std::string& className) {
        registerClass(className, [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<T>(); });
    }
};

} // namespace platform
