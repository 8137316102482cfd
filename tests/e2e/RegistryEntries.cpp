/*
 * Finds a pid's registry entry by scanning for file names that start with "<pid>-" and parsing
 * each one until an entry names that pid.
 */
#include "tests/e2e/RegistryEntries.h"

#include <fstream>
#include <iterator>
#include <string>

namespace velmora::e2e {

std::optional<platform::RegistryEntry> registryEntryOf(const std::filesystem::path& registry, pid_t pid) {
    const std::string prefix = std::to_string(pid) + "-";
    std::error_code error;
    // A missing or unreadable folder sets error and yields no files, so the result is none.
    for (const auto& file : std::filesystem::directory_iterator(registry, error)) {
        if (!file.path().filename().string().starts_with(prefix)) continue;
        std::ifstream in(file.path());
        auto entry = platform::RegistryEntry::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        if (entry && entry->pid == pid) return entry;
    }
    return std::nullopt;
}

} // namespace velmora::e2e
