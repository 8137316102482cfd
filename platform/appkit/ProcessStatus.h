#pragma once
// What the registry needs to know of a process from /proc/<pid>/stat: its state, its start time
// (clock ticks after boot; with the process identifier it names one process for good, as
// identifiers are reused) and the user who owns it. A process that has ended keeps its identifier
// and start time until its parent reaps it (a zombie), so a matching start time alone does not
// mean it runs. Read with plain system calls, no streams: it runs for every registry entry
// checked. Any thread.
#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace platform {

struct ProcessStatus {
    std::uint64_t startTime = 0;
    uid_t owner = 0;
    char state = 'R';  // field 3: R, S, D, T, Z (zombie), X (dead), ...

    // Ended, though not reaped yet: it runs no more.
    bool hasEnded() const { return state == 'Z' || state == 'X' || state == 'x'; }
};

// A plain decimal number that fits 64 bits (no sign, no blanks, at most 20 digits); none otherwise.
std::optional<std::uint64_t> parseDecimal(std::string_view digits);

// The start time (field 22) of a /proc/<pid>/stat line. The command name (field 2) may hold any
// byte, blanks and parentheses included: the fields after the last ')' start with field 3.
std::optional<std::uint64_t> parseProcessStartTime(std::string_view statusLine);
// The state (field 3) of such a line; none when it has none.
std::optional<char> parseProcessState(std::string_view statusLine);

// The status of a running (or not yet reaped) process; none when there is no such process.
// pid <= 0 gives none.
std::optional<ProcessStatus> readProcessStatus(pid_t pid);

// The start time of a process; none when it does not exist. A zombie still has one.
std::optional<std::uint64_t> processStartTime(pid_t pid);

// Whether the process named by `pid` and `startTime` runs: it exists, started then, and has not
// ended (a zombie has). pid <= 0 names none.
bool processRuns(pid_t pid, std::uint64_t startTime);

} // namespace platform
