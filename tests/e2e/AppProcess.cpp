#include "tests/e2e/AppProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::e2e {

namespace {

int pidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int remaining(AppProcess::Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - AppProcess::Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

AppProcess::AppProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment, const std::filesystem::path& stderrPath,
                       bool ownProcessGroup) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    std::vector<std::string> argumentTexts{executable.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) merged[name] = value;
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : merged) environmentTexts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    const int spawned = ::posix_spawn(&pid_, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error(std::string("cannot start the application: ") + std::strerror(spawned));
    }
    stdout_ = pipeFds[0];
    pidfd_ = pidfdOpen(pid_);
}

std::size_t AppProcess::countLines(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

AppProcess::~AppProcess() {
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int ignored = 0;
        ::waitpid(pid_, &ignored, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool AppProcess::readAvailable(Clock::time_point deadline) {
    pollfd entry{stdout_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, remaining(deadline));
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buffer[4096];
    const auto count = ::read(stdout_, buffer, sizeof buffer);
    if (count <= 0) return false;  // the output ended
    pending_.append(buffer, static_cast<std::size_t>(count));
    for (auto newline = pending_.find('\n'); newline != std::string::npos; newline = pending_.find('\n')) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
    }
    return true;
}

void AppProcess::drain() {
    // Whatever the process wrote before it ended; never waits.
    for (;;) {
        pollfd entry{stdout_, POLLIN, 0};
        if (::poll(&entry, 1, 0) <= 0) return;
        if (!readAvailable(Clock::now())) return;
    }
}

std::optional<std::string> AppProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout,
                                                   std::size_t from) {
    const auto deadline = Clock::now() + timeout;
    std::size_t checked = from;
    for (;;) {
        for (; checked < lines_.size(); ++checked)
            if (lines_[checked].find(text) != std::string::npos) return lines_[checked];
        if (Clock::now() >= deadline || !readAvailable(deadline)) return std::nullopt;
    }
}

void AppProcess::signal(int signalNumber) {
    if (!status_ && pid_ > 0) ::kill(pid_, signalNumber);
}

std::optional<int> AppProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (status_) return *status_ >= 0 ? status_ : std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
            drain();
            return *status_ >= 0 ? status_ : std::nullopt;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        // The pidfd becomes readable when the process ends.
        pollfd entry{pidfd_, POLLIN, 0};
        ::poll(&entry, 1, pidfd_ >= 0 ? remaining(deadline) : 10);
    }
}

} // namespace velmora::e2e
