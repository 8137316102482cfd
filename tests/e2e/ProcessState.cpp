/*
 * Reads a process's state letter from /proc/<pid>/stat and its memory fields from
 * /proc/<pid>/status, and treats a missing process as ended or as 0 kB. waitUntilEnded polls
 * hasEnded until exitTimeout passes.
 */
#include "tests/e2e/ProcessState.h"

#include "tests/e2e/TraceLines.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace velmora::e2e {

namespace {

// The state letter of /proc/<pid>/stat (after the command name, which may hold anything); none
// once the process is gone.
std::optional<char> stateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searches for the last ')' because the command name may itself contain ')'.
    const auto close = stat.rfind(')');
    // The state letter follows ") ", so a missing or truncated file gives none.
    if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
    return stat[close + 2];
}

// A "<field>: <n> kB" line of /proc/<pid>/status.
long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    // A missing field or an unreadable file yields 0.
    return 0;
}

} // namespace

long rssKb(pid_t pid) { return statusKb(pid, "VmRSS"); }

long peakRssKb(pid_t pid) { return statusKb(pid, "VmHWM"); }

bool isZombie(pid_t pid) { return stateOf(pid) == 'Z'; }

bool hasEnded(pid_t pid) {
    const auto state = stateOf(pid);
    // 'X' is the dead state, which can show briefly before the entry disappears.
    return !state || *state == 'Z' || *state == 'X';
}

bool waitUntilEnded(pid_t pid) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + exitTimeout;
    while (!hasEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Checks again every 20 ms until the deadline.
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

} // namespace velmora::e2e
