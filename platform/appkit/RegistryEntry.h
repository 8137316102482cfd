#pragma once
// One process in the registry of our own processes: a small text file named "<pid>-<start time>"
// holding lines "pid=", "start=", "order=" (when it joined: a number that only grows),
// "identifier=" and "path=" (the X.app folder), then, once the process has taken its role at
// start, "role=" and, for a main instance that has an observer, "observer=" and (since the pid
// alone may name a later process once that observer ended) "observerStart=", its start time;
// entries without it are still read. Anyone who can
// write the folder can write one, so a reader trusts an entry only after checking the process
// it names (ProcessRegistry). Any thread.
#include "platform/appkit/InstanceRole.h"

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
    InstanceRole role = InstanceRole::undecided;
    // A main instance's observer: 0 while it is being launched, else its process identifier;
    // none when it has none.
    std::optional<pid_t> observer = std::nullopt;
    // That observer's start time, when known.
    std::optional<std::uint64_t> observerStartTime = std::nullopt;

    // The file's text.
    std::string text() const;
    // The file's name.
    std::string fileName() const;

    // None unless the text has each line exactly once: a pid > 0, a start time, a launch order,
    // a bundle identifier and an absolute path, none with control characters, at most maximumSize
    // bytes; at most once each a known role and, for a main instance, an observer (a pid >= 0) and,
    // with an observer, its start time.
    static std::optional<RegistryEntry> parse(std::string_view text);
    // Whether a file name could be an entry's ("<digits>-<digits>"); temporary files are not.
    static bool isEntryName(std::string_view name);
};

} // namespace platform
