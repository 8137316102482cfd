#pragma once
// Polymorphic base of everything passed around as "any object": senders, notification objects,
// interface-file products. Type tests are dynamic_cast. Any thread.
#include <memory>
#include <string>

namespace platform {

class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object() = default;
};

// The unqualified dynamic type name ("PresentationChangeEventHandler", not
// "velmora::PresentationChangeEventHandler"); template arguments are dropped.
std::string typeName(const Object& object);

// The same for any polymorphic or plain type, by its static type info.
std::string typeName(const std::type_info& type);

} // namespace platform
