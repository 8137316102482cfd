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
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
    return stat[close + 2];
}

} // namespace

bool isZombie(pid_t pid) { return stateOf(pid) == 'Z'; }

bool hasEnded(pid_t pid) {
    const auto state = stateOf(pid);
    return !state || *state == 'Z' || *state == 'X';
}

bool waitUntilEnded(pid_t pid) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + exitTimeout;
    while (!hasEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

} // namespace velmora::e2e
