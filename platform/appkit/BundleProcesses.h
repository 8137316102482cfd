#pragma once
// Finds processes of this user whose executable lies in an application bundle
// (X.app/Contents/MacOS/<executable>), with the bundle identifier of that bundle's Info.plist.
// Reads /proc. Internal to platform/appkit. Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct BundleProcess {
    pid_t pid = 0;
    std::uint64_t startTime = 0;  // clock ticks after boot; tells a reused identifier apart
    std::string bundlePath;       // the X.app directory
    std::string bundleIdentifier;
};

// The bundle process with that identifier, when it is one of this user's.
std::optional<BundleProcess> bundleProcess(pid_t pid);
// Every bundle process of this user with that bundle identifier, by ascending identifier.
std::vector<BundleProcess> bundleProcesses(const std::string& bundleIdentifier);
// The start time of a process; none when it does not exist.
std::optional<std::uint64_t> processStartTime(pid_t pid);
// The X.app directory of an executable path inside X.app/Contents/MacOS/; none otherwise.
std::optional<std::string> applicationBundleOfExecutable(const std::string& executablePath);
// CFBundleIdentifier of the bundle's Contents/Info.plist.
std::optional<std::string> applicationBundleIdentifier(const std::string& bundlePath);

} // namespace platform
