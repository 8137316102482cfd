#include "platform/services/ReportSpool.h"

#include "platform/foundation/Bundle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string stateHome() {
    // The XDG rules ignore a relative value.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return state;
    return homeDirectory() + "/.local/state";
}

// The identifier names a directory; one that could leave the state home is not used.
std::string spoolFolderName() {
    auto bundle = Bundle::main();
    auto identifier = bundle ? bundle->identifier() : std::nullopt;
    if (!identifier || identifier->empty() || identifier->find('/') != std::string::npos || *identifier == "." ||
        *identifier == "..")
        return "velmora";
    return *identifier;
}

// Makes every missing directory on the way to `directory`, each with mode 0700.
bool makeDirectories(const std::string& directory) {
    std::string partial;
    std::size_t position = 0;
    while (position != std::string::npos) {
        position = directory.find('/', position + 1);
        partial = directory.substr(0, position);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) == 0) {
            ::chmod(partial.c_str(), 0700);  // in case the umask took owner bits away
        } else if (errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::shared_ptr<ReportSpool> ReportSpool::shared() {
    static auto* spool = new std::shared_ptr<ReportSpool>(std::make_shared<ReportSpool>(defaultPath()));
    return *spool;
}

std::string ReportSpool::defaultPath() {
    static const std::string* path = new std::string(stateHome() + "/" + spoolFolderName() + "/reports/" +
                                                     std::to_string(::getpid()) + "-" +
                                                     std::to_string(static_cast<long long>(std::time(nullptr))) +
                                                     ".jsonl");
    return *path;
}

ReportSpool::ReportSpool(std::string path) : path_(std::move(path)) {}

ReportSpool::~ReportSpool() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReportSpool::append(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');

    std::lock_guard lock(mutex_);
    int fd = openLocked();
    if (fd < 0) return false;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

int ReportSpool::descriptor() {
    std::lock_guard lock(mutex_);
    return openLocked();
}

int ReportSpool::openLocked() {
    if (fd_ >= 0 || failed_) return fd_;
    auto slash = path_.rfind('/');
    bool directoryReady = slash == std::string::npos || slash == 0 || makeDirectories(path_.substr(0, slash));
    if (directoryReady) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
                         ::fchmod(fd_, 0600) != 0)) {
            ::close(fd_);
            fd_ = -1;
            errno = EPERM;
        }
    }
    if (fd_ < 0) {
        failed_ = true;
        std::fprintf(stderr, "Reports: cannot open the report spool %s: %s\n", path_.c_str(), std::strerror(errno));
    }
    return fd_;
}

} // namespace platform
