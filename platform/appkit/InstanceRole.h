#pragma once
// The role an instance of our bundle has taken at start, as its registry entry records it. Any
// thread.
#include <optional>
#include <string_view>

namespace platform {

enum class InstanceRole {
    undecided,  // has not taken its turn yet
    main,       // the main instance
    observer,   // the observer process of a main instance
    quitting,   // asked itself to quit at start
};

// The text an entry holds for a role ("main", "observer", "quitting"); empty for undecided.
std::string_view instanceRoleText(InstanceRole role);
// The role a text names; none for any other text (undecided has no text).
std::optional<InstanceRole> instanceRoleFromText(std::string_view text);

} // namespace platform
