#pragma once
// This process: its command-line arguments as given (program path first, from
// /proc/self/cmdline), its identifier and its environment. Any thread.
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ProcessInfo {
public:
    ProcessInfo(const ProcessInfo&) = delete;
    ProcessInfo& operator=(const ProcessInfo&) = delete;

    // The process's instance; never destroyed.
    static ProcessInfo& processInfo();

    std::vector<std::string> arguments() const;
    // Replaces the arguments every later arguments() call returns (tests that check how the
    // command line is read set it before the code under test runs).
    void setArguments(std::vector<std::string> arguments);

    int processIdentifier() const;
    // The value of environment variable `name`, if set.
    std::optional<std::string> environment(const std::string& name) const;

private:
    ProcessInfo();
    struct State;
    State* state_;
};

} // namespace platform
