#include "platform/appkit/BundleProcesses.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<std::string> executableOf(pid_t pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(length));
    // A replaced or removed executable no longer belongs to its bundle.
    if (endsWith(path, " (deleted)")) return std::nullopt;
    return path;
}

bool isOwnUsers(pid_t pid) {
    struct stat info {};
    const std::string dir = "/proc/" + std::to_string(pid);
    return ::stat(dir.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

std::optional<BundleProcess> describe(pid_t pid, const std::optional<std::string>& wantedIdentifier) {
    if (pid <= 0) return std::nullopt;
    // Cheapest tests first: most processes have no bundle.
    const auto before = processStartTime(pid);
    if (!before) return std::nullopt;
    const auto executable = executableOf(pid);
    if (!executable) return std::nullopt;
    const auto bundle = applicationBundleOfExecutable(*executable);
    if (!bundle || !isOwnUsers(pid)) return std::nullopt;
    const auto identifier = applicationBundleIdentifier(*bundle);
    if (!identifier || (wantedIdentifier && *identifier != *wantedIdentifier)) return std::nullopt;
    // The identifier must still name the process whose executable was read.
    if (processStartTime(pid) != before) return std::nullopt;
    return BundleProcess{pid, *before, *bundle, *identifier};
}

} // namespace

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    // The command name (field 2) may hold blanks and parentheses; the fields after the last ')'
    // start with field 3.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) return std::nullopt;
        if (index == 22) {
            try {
                return static_cast<std::uint64_t>(std::stoull(field));
            } catch (...) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> applicationBundleOfExecutable(const std::string& executablePath) {
    static constexpr std::string_view marker = "/Contents/MacOS/";
    const auto at = executablePath.rfind(marker);
    if (at == std::string::npos || at == 0) return std::nullopt;
    const std::string name = executablePath.substr(at + marker.size());
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    std::string bundle = executablePath.substr(0, at);
    if (!endsWith(bundle, ".app")) return std::nullopt;
    return bundle;
}

std::optional<std::string> applicationBundleIdentifier(const std::string& bundlePath) {
    const auto info = PropertyList::read(bundlePath + "/Contents/Info.plist");
    if (!info) return std::nullopt;
    const auto* dictionary = info->dictionaryValue();
    if (!dictionary) return std::nullopt;
    auto identifier = dictionary->get("CFBundleIdentifier").stringValue();
    if (!identifier || identifier->empty()) return std::nullopt;
    return identifier;
}

std::optional<BundleProcess> bundleProcess(pid_t pid) {
    return describe(pid, std::nullopt);
}

std::vector<BundleProcess> bundleProcesses(const std::string& bundleIdentifier) {
    std::vector<BundleProcess> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        pid_t pid = 0;
        try {
            pid = static_cast<pid_t>(std::stol(std::string(name)));
        } catch (...) {
            continue;
        }
        if (auto process = describe(pid, bundleIdentifier)) found.push_back(std::move(*process));
    }
    ::closedir(proc);
    std::sort(found.begin(), found.end(), [](const BundleProcess& a, const BundleProcess& b) { return a.pid < b.pid; });
    return found;
}

} // namespace platform
