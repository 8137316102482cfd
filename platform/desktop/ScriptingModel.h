#pragma once
// The scripting side of a simulated application: its object model as the scripting bridge sees
// it. Objects are addressed by references (class name and a stable identifier) that stay valid
// as values after the object is gone: a gone object still has its class's members, but reads as
// null (text, URL, object), 0 (integer, real), false (Boolean) or an empty list, and ignores
// commands. Members can be hidden to model versions of the application that lack them. Any
// thread: implementations guard their model and never call out while holding its lock.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct ScriptingReference {
    std::string className;  // "application", "window", "document", "slide", ...
    std::uint64_t id = 0;   // 0 is the application object

    bool operator==(const ScriptingReference&) const = default;
};

// A property or resolution result: a plain value, or a reference to an object of the model.
using ScriptingValue = std::variant<Value, ScriptingReference>;

class ScriptingModel {
public:
    enum class MemberKind { text, integer, real, boolean, url, object, elements, command };

    // An application's scripting dictionary: class name to its members and their kinds.
    using ScriptingDictionary = std::map<std::string, std::map<std::string, MemberKind>>;
    // The kind of a member the dictionary declares for the class; none otherwise.
    static std::optional<MemberKind> declaredIn(const ScriptingDictionary& dictionary, const std::string& className,
                                                const std::string& name) {
        auto found = dictionary.find(className);
        if (found == dictionary.end()) return std::nullopt;
        auto member = found->second.find(name);
        if (member == found->second.end()) return std::nullopt;
        return member->second;
    }

    virtual ~ScriptingModel() = default;
    ScriptingModel(const ScriptingModel&) = delete;
    ScriptingModel& operator=(const ScriptingModel&) = delete;

    // The member's kind when the class declares it and it is not hidden.
    virtual std::optional<MemberKind> member(const std::string& className, const std::string& name) const = 0;
    // Whether the referenced object still exists (the application object exists while running).
    virtual bool exists(const ScriptingReference& reference) const = 0;
    // A property of the object; the kind's empty value when the object is gone or the member is
    // unknown or hidden.
    virtual ScriptingValue property(const ScriptingReference& reference, const std::string& name) const = 0;
    // An element list, in the application's order; empty when gone, unknown or hidden.
    virtual std::vector<ScriptingReference> elements(const ScriptingReference& reference,
                                                     const std::string& name) const = 0;
    // The object's own value: a text object gives its text, any other object itself; null when gone.
    virtual ScriptingValue get(const ScriptingReference& reference) const = 0;
    // Sends a command; its result (null when none). Ignored (null) when the object is gone or
    // the command unknown or hidden.
    virtual Value send(const ScriptingReference& reference, const std::string& command, const Array& arguments) = 0;

    // get() and property() when the result is a text, null otherwise. A model that keeps its
    // texts as shared immutable strings hands them out without a copy; the defaults copy.
    virtual std::shared_ptr<const std::string> getText(const ScriptingReference& reference) const;
    virtual std::shared_ptr<const std::string> textProperty(const ScriptingReference& reference,
                                                            const std::string& name) const;

    // The empty value of a member kind (what a gone object reads).
    static Value emptyValue(MemberKind kind);

protected:
    ScriptingModel() = default;
};

} // namespace platform
