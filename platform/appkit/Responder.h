#pragma once
// Base of the objects that take part in input handling and interface files: views, view
// controllers, windows and window controllers. Input methods do nothing unless overridden.
// Interface files connect outlets by name through setOutlet(). Main thread only.
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace platform {

class Event;

class Responder : public Object, public std::enable_shared_from_this<Responder> {
public:
    Responder() = default;
    ~Responder() override = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    virtual void mouseDown(const std::shared_ptr<Event>& event);
    virtual void rightMouseDown(const std::shared_ptr<Event>& event);
    virtual void keyDown(const std::shared_ptr<Event>& event);
    virtual void keyUp(const std::shared_ptr<Event>& event);

    // First responder: whether the object takes key input, and its consent to gaining or losing
    // that role (a window asks before changing its first responder).
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Called by interface files for each outlet of this object, before the owner's view or
    // window is handed out. Returns whether the outlet was taken; the default takes none.
    virtual bool setOutlet(const std::string& name, const std::shared_ptr<Object>& object);

    // Performs the action named by an Objective-C style selector ("submitAction:") with the
    // sender, for controls and menu items that target this object by name. Returns whether the
    // selector was known; the default knows none.
    virtual bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>& sender);

protected:
    // shared_from_this() in the caller's own type; null while the object is not owned by a
    // shared_ptr (for instance inside its constructor).
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
};

} // namespace platform
