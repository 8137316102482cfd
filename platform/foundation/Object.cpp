/*
 * Turns a type's ABI name into a short readable one: demangled when possible, otherwise the raw
 * name, then cut to its last unqualified part.
 */
#include "platform/foundation/Object.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace platform {

std::string typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop template arguments, then any namespace or enclosing-class qualification.
    if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    // For example "a::B<c::D>" becomes "a::B" at the first '<', and then "B" after the last "::".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string typeName(const Object& object) { return typeName(typeid(object)); }

} // namespace platform
