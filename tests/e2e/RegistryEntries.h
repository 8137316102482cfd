#pragma once
// The entries instances of the application keep in their registry folder, as the tests read them.
#include "platform/appkit/RegistryEntry.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace velmora::e2e {

// The entry of the process `pid` in the registry folder `registry` (the "velmora-processes" folder
// of a runtime folder); none when it has none that parses.
std::optional<platform::RegistryEntry> registryEntryOf(const std::filesystem::path& registry, pid_t pid);

} // namespace velmora::e2e
