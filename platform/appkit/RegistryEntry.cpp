/*
 * Writes a registry entry as "key=value" lines and reads one back strictly. parse() accepts keys
 * in any order but rejects unknown or repeated keys, a last line without its newline, control
 * characters, out-of-range numbers and observer fields that do not fit the role; text() writes
 * optional lines only in the cases parse() allows them. fileName() gives the "<pid>-<start>" name
 * and isEntryName() recognises that shape in a folder listing.
 */
#include "platform/appkit/RegistryEntry.h"

#include "platform/appkit/ProcessStatus.h"

#include <climits>

namespace platform {

namespace {

// Enforced by parse() only; text() writes whatever identifier it holds.
constexpr std::size_t maximumIdentifierLength = 255;

// Rejects bytes below 0x20 and DEL; bytes from 0x80 up pass, so UTF-8 text is accepted.
bool hasControlCharacters(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// Empty text is not digits, so names such as "-5" or "5-" fail isEntryName().
bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string RegistryEntry::text() const {
    std::string out = "pid=" + std::to_string(pid) + "\nstart=" + std::to_string(startTime) +
           "\norder=" + std::to_string(launchOrder) + "\nidentifier=" + bundleIdentifier +
           "\npath=" + bundlePath + "\n";
    // An undecided role writes no line; parse() turns a missing role back into undecided.
    if (role != InstanceRole::undecided) out += "role=" + std::string(instanceRoleText(role)) + "\n";
    // Observer lines appear only for a main instance, matching parse(), which rejects an observer
    // under any other role.
    if (role == InstanceRole::main && observer) {
        out += "observer=" + std::to_string(*observer) + "\n";
        if (observerStartTime) out += "observerStart=" + std::to_string(*observerStartTime) + "\n";
    }
    return out;
}

std::string RegistryEntry::fileName() const {
    // For example pid 412 started at tick 9031 gives "412-9031".
    return std::to_string(pid) + "-" + std::to_string(startTime);
}

bool RegistryEntry::isEntryName(std::string_view name) {
    // Splits at the first dash, so "1-2-3" fails because its second part "2-3" holds a dash.
    const auto dash = name.find('-');
    return dash != std::string_view::npos && isDigits(name.substr(0, dash)) && isDigits(name.substr(dash + 1));
}

std::optional<RegistryEntry> RegistryEntry::parse(std::string_view text) {
    // Checked before any scanning, so oversized text costs nothing more.
    if (text.size() > maximumSize) return std::nullopt;
    std::optional<std::uint64_t> pid, start, order;
    std::optional<std::uint64_t> observer, observerStart;
    std::optional<std::string_view> identifier, path;
    std::optional<InstanceRole> role;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Text must end in a newline: "pid=1" alone is rejected, while empty text leaves the loop
        // at once and fails the required-field check below.
        if (end == std::string_view::npos) return std::nullopt;  // only whole lines
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Splits at the first '=', so a value may itself contain '='.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (hasControlCharacters(value)) return std::nullopt;
        // Each `!field` guard sends a second occurrence of a key to the final else branch, which
        // rejects the whole text.
        if (key == "pid" && !pid) {
            pid = parseDecimal(value);
            // Zero and values above INT_MAX are refused, so the later cast to pid_t keeps the
            // number as written.
            if (!pid || *pid == 0 || *pid > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
        } else if (key == "start" && !start) {
            start = parseDecimal(value);
            if (!start) return std::nullopt;
        } else if (key == "order" && !order) {
            order = parseDecimal(value);
            if (!order) return std::nullopt;
        } else if (key == "identifier" && !identifier) {
            if (value.empty() || value.size() > maximumIdentifierLength) return std::nullopt;
            identifier = value;
        } else if (key == "path" && !path) {
            if (value.empty() || value.front() != '/') return std::nullopt;
            path = value;
        } else if (key == "role" && !role) {
            role = instanceRoleFromText(value);
            if (!role) return std::nullopt;
        } else if (key == "observer" && !observer) {
            observer = parseDecimal(value);
            // Unlike pid, zero is allowed here: it marks an observer still being launched.
            if (!observer || *observer > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
        } else if (key == "observerStart" && !observerStart) {
            observerStart = parseDecimal(value);
            if (!observerStart) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!pid || !start || !order || !identifier || !path) return std::nullopt;
    // Only a main instance keeps an observer.
    if (observer && role != InstanceRole::main) return std::nullopt;
    // An observer start time without an observer is rejected as well.
    if (observerStart && !observer) return std::nullopt;
    // Aggregate order: pid, start time, launch order, identifier, path; the optional fields are
    // set after.
    RegistryEntry entry{static_cast<pid_t>(*pid), *start, *order, std::string(*identifier), std::string(*path)};
    entry.role = role.value_or(InstanceRole::undecided);
    if (observer) entry.observer = static_cast<pid_t>(*observer);
    entry.observerStartTime = observerStart;
    return entry;
}

} // namespace platform
