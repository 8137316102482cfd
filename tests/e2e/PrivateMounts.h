#pragma once
// Runs the application with files of the test in place of system files (/etc/resolv.conf,
// /etc/hosts), in a user and mount namespace of its own; the program's process id stays the one
// started, so the test watches and signals it as usual.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::e2e {

inline constexpr const char* unshareProgram = "/usr/bin/unshare";

// Each pair: a file of the test, and the system file it stands in for.
using MountedFiles = std::vector<std::pair<std::filesystem::path, std::string>>;

// The arguments of unshareProgram that bind-mount `files` and then run the arguments that follow.
std::vector<std::string> withFilesMounted(const MountedFiles& files);
// Why no such namespace can be made here; none when one can.
std::optional<std::string> privateMountsUnavailable(const MountedFiles& files);

} // namespace velmora::e2e
