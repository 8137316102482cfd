#include "platform/foundation/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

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
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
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
    while (const dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || end == rest.c_str() || *end != '.') continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((directory + "/" + std::string(name)).c_str());
    }
    ::closedir(stream);
}

} // namespace platform::file
