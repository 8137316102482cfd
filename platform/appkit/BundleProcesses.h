#pragma once
// Processes whose executable lies in an application bundle (X.app/Contents/MacOS/<executable>),
// with the bundle identifier of that bundle's Info.plist. Internal to platform/appkit. Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

struct BundleProcess {
    pid_t pid = 0;
    std::uint64_t startTime = 0;  // clock ticks after boot; tells a reused identifier apart
    std::uint64_t launchOrder = 0;  // when it joined the registry of our processes: earlier is lower
    std::string bundlePath;       // the X.app directory
    std::string bundleIdentifier;
};

// The path of the executable a running process was started from, also when that file was
// removed or replaced since; none when it cannot be read.
std::optional<std::string> executableOf(pid_t pid);
// The X.app directory of an executable path inside X.app/Contents/MacOS/; none otherwise.
std::optional<std::string> applicationBundleOfExecutable(const std::string& executablePath);
// CFBundleIdentifier of the bundle's Contents/Info.plist.
std::optional<std::string> applicationBundleIdentifier(const std::string& bundlePath);

} // namespace platform
