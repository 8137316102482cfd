#pragma once
// The scripting bridge's object: a live reference into another application's scripting model.
// Members are named as in the application's scripting dictionary ("slideNumber", "windows",
// "showNext"...). Callers test respondsTo(member) before reading or sending it. A reference to
// something that no longer exists still responds, but reads as null/0/false/empty and ignores
// commands, as the real bridge does. Calls are synchronous and may come from any thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class ScriptingObject : public Object {
public:
    ScriptingObject(const ScriptingObject&) = delete;
    ScriptingObject& operator=(const ScriptingObject&) = delete;

    // Whether the object's class declares the property, element list or command.
    virtual bool respondsTo(const std::string& member) const = 0;
    // A property's value. Object-valued properties come back as a Value holding a ScriptingObject.
    virtual Value property(const std::string& name) const = 0;
    // An element list ("windows", "slides", "shapes"...), in the application's order.
    virtual std::vector<std::shared_ptr<ScriptingObject>> elements(const std::string& name) const = 0;
    // Resolves the reference: the object's own value (for a text range, its text), null when gone.
    virtual Value get() const = 0;
    // Sends a command ("showNext", "stop", "activate"...); its result, null when none.
    virtual Value send(const std::string& command, const Array& arguments = {}) = 0;

    // get() when the object's value is a text, null otherwise. Texts are immutable, so a bridge
    // may hand out the application's own text instead of a copy: presenter notes are read on
    // every tick and may be megabytes long. The default copies what get() gives.
    virtual std::shared_ptr<const std::string> getText() const;
    // property(name) when it is a text, null otherwise; shared the same way.
    virtual std::shared_ptr<const std::string> textProperty(const std::string& name) const;

    // Convenience: an object-valued property, null when absent or not an object.
    std::shared_ptr<ScriptingObject> objectProperty(const std::string& name) const {
        return property(name).objectAs<ScriptingObject>();
    }

protected:
    ScriptingObject() = default;
};

} // namespace platform
