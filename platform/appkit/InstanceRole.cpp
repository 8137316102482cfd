/*
 * Maps instance roles to and from the text stored in registry entries.
 */
#include "platform/appkit/InstanceRole.h"

namespace platform {

std::string_view instanceRoleText(InstanceRole role) {
    switch (role) {
    case InstanceRole::main:
        return "main";
    case InstanceRole::observer:
        return "observer";
    case InstanceRole::quitting:
        return "quitting";
    case InstanceRole::undecided:
        break;
    }
    // Undecided, and any value outside the enum, gives empty text.
    return {};
}

std::optional<InstanceRole> instanceRoleFromText(std::string_view text) {
    // Undecided is left out, so empty text matches no role.
    for (const auto role : {InstanceRole::main, InstanceRole::observer, InstanceRole::quitting})
        if (text == instanceRoleText(role)) return role;
    return std::nullopt;
}

} // namespace platform
