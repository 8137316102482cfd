#pragma once
// One process in the registry of our own processes: a small text file named "<pid>-<start time>"
// holding lines "pid=", "start=", "order=" (when it joined: a number that only grows),
// "identifier=" and "path=" (the X.app folder). Anyone who can
// write the folder can write one, so a reader trusts an entry only after checking the process
// it names (ProcessRegistry). Any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

struct RegistryEntry {
    static constexpr std::size_t maximumSize = 8192;

    pid_t pid = 0;
    std::uint64_t startTime = 0;
    std::uint64_t launchOrder = 0;
    std::string bundleIdentifier;
    std::string bundlePath;

    // The file's text.
    std::string text() const;
    // The file's name.
    std::string fileName() const;

    // None unless the text has each line exactly once: a pid > 0, a start time, a launch order,
    // a bundle identifier and an absolute path, none with control characters, at most maximumSize bytes.
    static std::optional<RegistryEntry> parse(std::string_view text);
    // Whether a file name could be an entry's ("<digits>-<digits>"); temporary files are not.
    static bool isEntryName(std::string_view name);
};

} // namespace platform
