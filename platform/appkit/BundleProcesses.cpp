/*
 * Finds the executable a process runs from through its /proc exe link, recognises an executable
 * lying directly in an X.app/Contents/MacOS/ directory, and reads CFBundleIdentifier from a
 * bundle's Info.plist. Each step gives none on failure, and each one's result fits the next one's
 * input.
 */
#include "platform/appkit/BundleProcesses.h"

#include "platform/foundation/PropertyList.h"

#include <climits>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::optional<std::string> executableOf(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(pid));
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the returned length bounds the string; one byte is held
    // back from the buffer. An error or empty read gives none.
    const ssize_t length = ::readlink(link, buffer, sizeof buffer - 1);
    if (length <= 0) return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(length));
    // An executable removed or replaced since (an upgrade renames a new file over it) reads
    // "<path> (deleted)": the process still runs what it was launched from, at <path>. A file
    // really named so is the one the link leads to.
    static constexpr std::string_view deleted = " (deleted)";
    if (endsWith(path, deleted)) {
        // stat on the link follows it to the running file; matching device and inode keep a name
        // like "/opt/a (deleted)" only when that very file is the one running.
        struct stat running {}, named {};
        const bool namedSo = ::stat(link, &running) == 0 && ::stat(path.c_str(), &named) == 0 &&
                             running.st_dev == named.st_dev && running.st_ino == named.st_ino;
        if (!namedSo) path.resize(path.size() - deleted.size());
    }
    return path;
}

std::optional<std::string> applicationBundleOfExecutable(const std::string& executablePath) {
    static constexpr std::string_view marker = "/Contents/MacOS/";
    const auto at = executablePath.rfind(marker);
    // rfind takes the last marker, so a bundle nested in another's MacOS directory yields the
    // innermost; a marker at 0 leaves no bundle directory.
    if (at == std::string::npos || at == 0) return std::nullopt;
    const std::string name = executablePath.substr(at + marker.size());
    // The executable must sit directly in MacOS: "/A.app/Contents/MacOS/sub/x" gives none.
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
    // A missing, non-string or empty identifier gives none.
    if (!identifier || identifier->empty()) return std::nullopt;
    return identifier;
}

} // namespace platform
