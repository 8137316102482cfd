#include "platform/foundation/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>

namespace platform::file {

namespace {

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void makeDirectories(const std::string& directory) {
    struct stat info {};
    if (directory.empty() || ::stat(directory.c_str(), &info) == 0) return;
    makeDirectories(parentOf(directory));
    ::mkdir(directory.c_str(), 0700);
}

// "<path>.tmp.<pid>.<random>": the process identifier tells later writers whether its owner lives.
constexpr std::string_view temporaryMarker = ".tmp.";

std::string temporaryName(const std::string& path) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    return path + std::string(temporaryMarker) + std::to_string(::getpid()) + "." +
           std::to_string(random() & 0xffffffffu);
}

// When the system booted, in seconds since the epoch (whole seconds: /proc/stat's "btime").
std::optional<double> systemBootTime() {
    auto text = read("/proc/stat");
    if (!text) return std::nullopt;
    auto at = text->find("\nbtime ");
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(text->c_str() + at + 7, nullptr);
}

// When `pid` started, in seconds since the epoch; none when it cannot be read. The kernel counts
// in clock ticks from a boot time known to the second, hence the slack when comparing.
constexpr double startTimeSlack = 2.0;
std::optional<double> processStartTime(pid_t pid, double bootTime) {
    auto text = read("/proc/" + std::to_string(pid) + "/stat");
    if (!text) return std::nullopt;
    // Fields after the command name (which may hold spaces and parentheses): the start time is
    // the 20th of them.
    auto close = text->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text->substr(close + 1));
    std::string skipped;
    for (int n = 0; n < 19; ++n) fields >> skipped;
    unsigned long long ticks = 0;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!(fields >> ticks) || ticksPerSecond <= 0) return std::nullopt;
    return bootTime + static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

} // namespace

void makeParentDirectory(const std::string& path) {
    makeDirectories(parentOf(path));
}

std::optional<std::string> read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    char buffer[8192];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) break;
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return contents;
}

RegularFileRead readRegular(const std::string& path, std::size_t maxSize) {
    RegularFileRead result;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.outcome = errno == ENOENT ? RegularFileRead::Outcome::missing : RegularFileRead::Outcome::failed;
        return result;
    }
    auto finish = [&](RegularFileRead::Outcome outcome) {
        ::close(fd);
        result.outcome = outcome;
        if (outcome != RegularFileRead::Outcome::read) result.contents.clear();
        return result;
    };
    if (::fstat(fd, &result.status) != 0) return finish(RegularFileRead::Outcome::failed);
    if (!S_ISREG(result.status.st_mode)) return finish(RegularFileRead::Outcome::notRegular);
    if (static_cast<unsigned long long>(result.status.st_size) > maxSize)
        return finish(RegularFileRead::Outcome::tooLarge);
    result.contents.reserve(static_cast<std::size_t>(result.status.st_size));
    char buffer[65536];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return finish(RegularFileRead::Outcome::failed);
        }
        if (count == 0) break;
        result.contents.append(buffer, static_cast<std::size_t>(count));
        // A file still growing while it is read is held to the same cap.
        if (result.contents.size() > maxSize) return finish(RegularFileRead::Outcome::tooLarge);
    }
    return finish(RegularFileRead::Outcome::read);
}

bool writeAtomically(const std::string& path, std::string_view contents, mode_t mode, struct stat* written) {
    std::string directory = parentOf(path);
    makeDirectories(directory);
    std::string temporary = temporaryName(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = writeAll(fd, contents) && ::fsync(fd) == 0 && (!written || ::fstat(fd, written) == 0);
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;  // the step that failed, for the caller's message
        return false;
    }
    // Make the rename itself durable.
    int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

void removeStaleTemporaries(const std::string& path) {
    std::string directory = parentOf(path);
    std::string prefix = path.substr(path.rfind('/') + 1) + std::string(temporaryMarker);
    DIR* stream = ::opendir(directory.c_str());
    if (!stream) return;
    const auto bootTime = systemBootTime();
    while (const dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || end == rest.c_str() || *end != '.') continue;
        const std::string file = directory + "/" + std::string(name);
        bool stale = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (!stale) {
            // The pid is in use, but perhaps by a process that started after the file was last
            // written (the pid was reused, or it is this process's own): then its writer is gone.
            // A writer's file is never older than the writer itself.
            struct stat info {};
            const auto started = bootTime ? processStartTime(static_cast<pid_t>(pid), *bootTime) : std::nullopt;
            stale = started && ::lstat(file.c_str(), &info) == 0 &&
                    *started > static_cast<double>(info.st_mtim.tv_sec) + startTimeSlack;
        }
        if (stale) ::unlink(file.c_str());
    }
    ::closedir(stream);
}

} // namespace platform::file
