// Fuzzes the two texts the registry of our processes reads from outside: a process's status line
// (/proc/<pid>/stat) and a registry entry file. Neither may crash or read out of bounds; an
// entry that parses must read back the same from the text it writes, under the name it gives.
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RegistryEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    [[maybe_unused]] const auto startTime = platform::parseProcessStartTime(text);
    [[maybe_unused]] const bool entryName = platform::RegistryEntry::isEntryName(text);

    if (const auto entry = platform::RegistryEntry::parse(text)) {
        if (entry->pid <= 0 || entry->bundleIdentifier.empty() || entry->bundlePath.empty() ||
            entry->bundlePath.front() != '/')
            std::abort();
        const auto again = platform::RegistryEntry::parse(entry->text());
        if (!again || again->pid != entry->pid || again->startTime != entry->startTime ||
            again->launchOrder != entry->launchOrder || again->bundleIdentifier != entry->bundleIdentifier ||
            again->bundlePath != entry->bundlePath)
            std::abort();
        if (!platform::RegistryEntry::isEntryName(entry->fileName())) std::abort();
    }
    return 0;
}
