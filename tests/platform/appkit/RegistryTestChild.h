#pragma once
// Instances of a test bundle for the registry tests: real child processes, ended and reaped by
// their pid when the object goes.
#include "platform/appkit/ProcessRegistry.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::testing {

// A child running `executable`; killed and reaped when the object goes.
class Child {
public:
    explicit Child(const std::string& executable) {
        std::string seconds = "60";
        char* argv[] = {const_cast<char*>(executable.c_str()), seconds.data(), nullptr};
        if (::posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    // A child that runs `executable` as another user (only root can start one). Returns once the
    // child runs it: the pipe closes on exec.
    Child(const std::string& executable, uid_t user) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            char seconds[] = "60";
            char* argv[] = {const_cast<char*>(executable.c_str()), seconds, nullptr};
            if (::setgid(user) == 0 && ::setuid(user) == 0) ::execv(executable.c_str(), argv);
            ::_exit(127);
        }
        ::close(ready[1]);
        char byte = 0;
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {}
        ::close(ready[0]);
        if (pid_ < 0) pid_ = 0;
    }
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        pid_ = 0;
    }
    // Killed, but not reaped: a zombie whose identifier cannot be reused yet.
    void killLeavingZombie() {
        ::kill(pid_, SIGKILL);
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
    }

private:
    pid_t pid_ = 0;
};

inline std::vector<pid_t> pidsOf(const std::vector<ProcessRegistry::Member>& members) {
    std::vector<pid_t> pids;
    for (const auto& member : members) pids.push_back(member.process.pid);
    return pids;
}

} // namespace platform::testing
