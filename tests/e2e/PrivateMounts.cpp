/*
 * Builds unshare arguments that bind-mount test files over system files and then exec whatever
 * command the caller appends, and checks once, with /bin/true, whether this machine allows that.
 */
#include "tests/e2e/PrivateMounts.h"

#include <unistd.h>

#include <cstdlib>

namespace velmora::e2e {

std::vector<std::string> withFilesMounted(const MountedFiles& files) {
    // sh -c 'mount --bind "$1" /etc/x && ... && shift N && exec "$@"' with the files as $1..$N.
    std::string script;
    for (std::size_t i = 0; i < files.size(); ++i)
        script += "mount --bind \"$" + std::to_string(i + 1) + "\" '" + files[i].second + "' && ";
    // With two files the script ends "shift 2 && exec "$@"", which drops the file paths so only
    // the appended command remains.
    script += "shift " + std::to_string(files.size()) + " && exec \"$@\"";
    // "sh" fills $0, so the file paths start at $1.
    std::vector<std::string> arguments = {"--user", "--map-root-user", "--mount", "--", "/bin/sh", "-c", script, "sh"};
    for (const auto& file : files) arguments.push_back(file.first.string());
    return arguments;
}

std::optional<std::string> privateMountsUnavailable(const MountedFiles& files) {
    if (::access(unshareProgram, X_OK) != 0) return std::string("no ") + unshareProgram;
    std::string command = unshareProgram;
    for (const auto& argument : withFilesMounted(files)) command += " '" + argument + "'";
    command += " /bin/true 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "cannot bind-mount files over /etc in a private user and mount namespace";
    return std::nullopt;
}

} // namespace velmora::e2e
