/*
 * Keeps one process-wide map from class name to factory, filled with appkit's own classes on first
 * use and guarded by a mutex. registerClass adds, replaces or removes an entry, isRegistered
 * checks for one, and make finds the factory under the lock and then calls it with the lock
 * released.
 */
#include "platform/appkit/InterfaceClassRegistry.h"

#include "platform/appkit/Button.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/StackView.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

// Factories are held through shared pointers so make can keep one alive after unlocking, even if
// registerClass replaces or erases that name meanwhile.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const InterfaceClassRegistry::Factory>> factories;
};

// appkit's own classes are there from the start, so no static initialisation order matters.
Registry& registry() {
    // Built once, on the first call from any thread, and never deleted, so the registry is still
    // usable while other static objects are being destroyed.
    static auto* instance = [] {
        auto* made = new Registry;
        using Factory = InterfaceClassRegistry::Factory;
        const auto add = [&](const std::string& name, Factory factory) {
            made->factories[name] = std::make_shared<const Factory>(std::move(factory));
        };
        add("Button", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<Button>(); });
        add("ImageView", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<ImageView>(); });
        add("PopUpButton", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<PopUpButton>(); });
        add("StackView", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<StackView>(); });
        add("TextField", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<TextField>(); });
        add("View", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<View>(); });
        add("ViewController", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<ViewController>(); });
        add("Window", [](const Dictionary&) -> std::shared_ptr<Object> {
            return std::make_shared<Window>(Rect(), Window::titledStyle | Window::closableStyle |
                                                        Window::miniaturizableStyle | Window::resizableStyle);
        });
        add("WindowController", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<WindowController>(); });
        return made;
    }();
    return *instance;
}

} // namespace

void InterfaceClassRegistry::registerClass(const std::string& className, Factory factory) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // An empty factory erases the name, after which isRegistered is false and make returns null;
    // this applies to appkit's built-in names too.
    if (factory)
        reg.factories[className] = std::make_shared<const Factory>(std::move(factory));
    else
        reg.factories.erase(className);
}

bool InterfaceClassRegistry::isRegistered(const std::string& className) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.factories.count(className) != 0;
}

std::shared_ptr<Object> InterfaceClassRegistry::make(const std::string& className, const Dictionary& attributes) {
    std::shared_ptr<const Factory> factory;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        auto it = reg.factories.find(className);
        // An unknown name returns null without calling any factory.
        if (it == reg.factories.end()) return nullptr;
        factory = it->second;
    }
    // The factory runs outside the lock, so it can itself call make or registerClass without
    // deadlocking on the non-recursive mutex.
    return (*factory)(attributes);
}

} // namespace platform
