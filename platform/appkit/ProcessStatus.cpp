/*
 * Reads a process's state, start time and owner from /proc/<pid>/stat with plain open, read and
 * fstat, and parses that line by hand. Fields are counted only after the last ')', so a command
 * name holding blanks or parentheses cannot shift them. readProcessStatus feeds both parsers, and
 * processStartTime and processRuns are thin checks over its result.
 */
#include "platform/appkit/ProcessStatus.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Counted from 1 with the process identifier as field 1, so the walk after ')' starts at field 3.
constexpr int startTimeField = 22;

} // namespace

std::optional<std::uint64_t> parseDecimal(std::string_view digits) {
    // UINT64_MAX has 20 digits, so longer input cannot fit; the overflow test below rejects the
    // too-large 20-digit values.
    if (digits.empty() || digits.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Example: value 1844674407370955161 with digit 6 gives (UINT64_MAX - 6) / 10 =
        // 1844674407370955160, which is below value, so it is rejected; digit 5 passes and yields
        // UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> parseProcessStartTime(std::string_view statusLine) {
    // The last ')' ends the command name, because every later field is numeric or a single state
    // letter.
    const auto close = statusLine.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = statusLine.substr(close + 1);
    for (int field = 3;; ++field) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(begin);
        const auto end = rest.find_first_of(" \n");
        const std::string_view value = rest.substr(0, end);
        if (field == startTimeField) return parseDecimal(value);
        // A line that ends before field 22 gives none instead of a wrong field.
        if (end == std::string_view::npos || rest[end] == '\n') return std::nullopt;
        rest.remove_prefix(end);
    }
}

std::optional<char> parseProcessState(std::string_view statusLine) {
    const auto close = statusLine.rfind(')');
    // Requires ") " followed by a state character; a line cut right after ')' has no state.
    if (close == std::string_view::npos || close + 2 >= statusLine.size() || statusLine[close + 1] != ' ')
        return std::nullopt;
    const char state = statusLine[close + 2];
    if (state == ' ' || state == '\n') return std::nullopt;
    return state;
}

std::optional<ProcessStatus> readProcessStatus(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The whole line: a command name is at most 64 bytes, the 52 numbers after it far below 2 KiB.
    char buffer[2048];
    std::size_t length = 0;
    bool failed = false;
    // Short reads are continued and EINTR retried until end of file or a full buffer.
    while (length < sizeof buffer) {
        const ssize_t got = ::read(fd, buffer + length, sizeof buffer - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    struct stat info {};
    // /proc/<pid> belongs to the process's effective user.
    if (::fstat(fd, &info) != 0) failed = true;
    ::close(fd);
    if (failed) return std::nullopt;
    const std::string_view line(buffer, length);
    const auto startTime = parseProcessStartTime(line);
    const auto state = parseProcessState(line);
    if (!startTime || !state) return std::nullopt;
    return ProcessStatus{*startTime, info.st_uid, *state};
}

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    const auto status = readProcessStatus(pid);
    if (!status) return std::nullopt;
    return status->startTime;
}

bool processRuns(pid_t pid, std::uint64_t startTime) {
    const auto status = readProcessStatus(pid);
    // A matching start time rules out a reused identifier, and hasEnded rules out a zombie.
    return status && status->startTime == startTime && !status->hasEnded();
}

} // namespace platform
