#pragma once
// One running instance of the application, started with its standard output (the trace) on a
// pipe. Every wait is bounded. A process still running when the object goes is killed and
// reaped, so no test leaves one behind.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velmora::e2e {

class AppProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `executable` with `arguments` and the environment changes in `environment` (on top
    // of this process's). Standard error goes to `stderrPath`. With `ownProcessGroup` it leads a
    // process group of its own, as timeout(1) starts its command, so its group can be signalled.
    AppProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, const std::filesystem::path& stderrPath,
               bool ownProcessGroup = false);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads the trace until a line from index `from` on contains `text`; that line, or none when
    // the deadline passed or the output ended first.
    std::optional<std::string> waitForLine(const std::string& text, std::chrono::milliseconds timeout,
                                           std::size_t from = 0);
    // Every trace line read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    // How many of them contain `text`.
    std::size_t countLines(const std::string& text) const;

    void signal(int signalNumber);
    // The exit status once the process ended by itself or through a signal it handled; none when
    // it is still running at the deadline, or was killed by a signal (then -signal).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    bool readAvailable(Clock::time_point deadline);
    void drain();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int stdout_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    std::optional<int> status_;
};

} // namespace velmora::e2e
