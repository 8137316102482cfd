#include "platform/services/ReportSpool.h"

#include "platform/foundation/Bundle.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <dirent.h>
#include <limits>
#include <optional>
#include <signal.h>
#include <string_view>
#include <tuple>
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

std::string previousSegmentPath(const std::string& path) {
    constexpr std::string_view extension = ".jsonl";
    if (path.size() > extension.size() && path.ends_with(extension))
        return path.substr(0, path.size() - extension.size()) + ".1" + std::string(extension);
    return path + ".1";
}

// "<pid>-<start time>" of a spool file's name ("<stem>.jsonl" or "<stem>.1.jsonl"), none for
// anything else.
struct SpoolFileName {
    long long pid = 0;
    long long started = 0;
    std::string stem;
};

std::optional<SpoolFileName> parseSpoolFileName(std::string_view name) {
    std::string_view stem = name;
    if (stem.ends_with(".1.jsonl")) {
        stem.remove_suffix(8);
    } else if (stem.ends_with(".jsonl")) {
        stem.remove_suffix(6);
    } else {
        return std::nullopt;
    }
    const auto dash = stem.find('-');
    auto number = [](std::string_view digits) -> std::optional<long long> {
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return std::stoll(std::string(digits));
    };
    if (dash == std::string_view::npos) return std::nullopt;
    auto pid = number(stem.substr(0, dash));
    auto started = number(stem.substr(dash + 1));
    if (!pid || !started || *pid <= 0) return std::nullopt;
    return SpoolFileName{*pid, *started, std::string(stem)};
}

// Whether the process that wrote spool files under `name` may still run. Its pid in use counts as
// running (a reused pid only keeps a file longer); only this process's own pid is known for sure
// to belong to nobody else's files.
bool mayStillRun(const SpoolFileName& name, std::string_view ownStem) {
    if (name.stem == ownStem) return true;
    if (name.pid == static_cast<long long>(::getpid())) return false;
    if (name.pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(name.pid), 0) == 0 || errno != ESRCH;
}

// A stand-in for a line too long to keep: still one whole record.
std::string droppedRecord(std::size_t bytes) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return "{\"time\":" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           ",\"pid\":" + std::to_string(static_cast<long long>(::getpid())) +
           ",\"service\":\"reportSpool\",\"type\":\"dropped\",\"reason\":\"oversized\",\"bytes\":" +
           std::to_string(bytes) + "}\n";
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

ReportSpool::ReportSpool(std::string path, std::size_t capacity)
    : path_(std::move(path)),
      previousPath_(previousSegmentPath(path_)),
      segmentLimit_(std::max(capacity, minimumCapacity) / 2) {}

ReportSpool::~ReportSpool() {
    if (fd_ >= 0) ::close(fd_);
    if (retiredFd_ >= 0) ::close(retiredFd_);
}

std::vector<std::string> ReportSpool::files() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    struct stat info {};
    for (const std::string* path : {&previousPath_, &path_})
        if (::lstat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode)) found.push_back(*path);
    return found;
}

bool ReportSpool::append(std::string_view line) {
    std::string text;
    if (line.size() + 1 > segmentLimit_) {
        text = droppedRecord(line.size());
    } else {
        text.reserve(line.size() + 1);
        text.append(line);
        text.push_back('\n');
    }

    std::lock_guard lock(mutex_);
    if (openLocked() < 0) return false;
    if (size_ + text.size() > segmentLimit_ && !rotateLocked()) return false;
    return writeLocked(fd_, text);
}

int ReportSpool::descriptor() {
    std::lock_guard lock(mutex_);
    return openLocked();
}

bool ReportSpool::writeLocked(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            // A torn line would spoil the segment for every reader: take back what got out.
            if (left != text.size()) (void)::ftruncate(fd, static_cast<off_t>(size_));
            if (!writeFailing_) {
                writeFailing_ = true;
                std::fprintf(stderr, "Reports: cannot write to the report spool %s: %s; reports are dropped\n",
                             path_.c_str(), std::strerror(error));
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    size_ += text.size();
    writeFailing_ = false;
    return true;
}

// Removes the files of ended processes, oldest first, until at most folderFileCap spool files
// are left or only files of running processes are.
void ReportSpool::pruneFolderLocked() const {
    const auto slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    const auto own = parseSpoolFileName(std::string_view(path_).substr(slash == std::string::npos ? 0 : slash + 1));
    const std::string ownStem = own ? own->stem : std::string();
    DIR* stream = ::opendir(folder.c_str());
    if (!stream) return;
    struct Candidate {
        SpoolFileName name;
        std::string file;
    };
    std::vector<Candidate> ended;
    std::size_t files = 0;
    while (const dirent* entry = ::readdir(stream)) {
        auto name = parseSpoolFileName(entry->d_name);
        if (!name) continue;
        ++files;
        if (!mayStillRun(*name, ownStem)) ended.push_back({std::move(*name), entry->d_name});
    }
    ::closedir(stream);
    if (files <= folderFileCap) return;
    std::sort(ended.begin(), ended.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.name.started, a.name.pid, a.file) < std::tie(b.name.started, b.name.pid, b.file);
    });
    for (const auto& candidate : ended) {
        if (files <= folderFileCap) break;
        // Another process pruning at the same time may have taken it already.
        if (::unlink((folder + "/" + candidate.file).c_str()) == 0 || errno == ENOENT) --files;
    }
}

// The current segment becomes the previous one (the old previous one is dropped) and a new,
// empty one starts at the path.
bool ReportSpool::rotateLocked() {
    if (::rename(path_.c_str(), previousPath_.c_str()) != 0) return false;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Someone else put a file there; writing on into the renamed segment would break the cap.
        ::close(fd_);
        fd_ = -1;
        published_.store(-1, std::memory_order_release);
        failed_ = true;
        return false;
    }
    ::fchmod(fd, 0600);  // in case the umask took owner bits away
    published_.store(fd, std::memory_order_release);
    // A signal handler may still hold the descriptor given out before; it stays open one more
    // segment.
    if (retiredFd_ >= 0) ::close(retiredFd_);
    retiredFd_ = fd_;
    fd_ = fd;
    size_ = 0;
    return true;
}

int ReportSpool::openLocked() {
    if (fd_ >= 0 || failed_) return fd_;
    auto slash = path_.rfind('/');
    bool directoryReady = slash == std::string::npos || slash == 0 || makeDirectories(path_.substr(0, slash));
    if (directoryReady) {
        pruneFolderLocked();
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
                         ::fchmod(fd_, 0600) != 0)) {
            ::close(fd_);
            fd_ = -1;
            errno = EPERM;
        }
        if (fd_ >= 0) size_ = static_cast<std::size_t>(info.st_size);
    }
    if (fd_ < 0) {
        failed_ = true;
        std::fprintf(stderr, "Reports: cannot open the report spool %s: %s\n", path_.c_str(), std::strerror(errno));
        return fd_;
    }
    published_.store(fd_, std::memory_order_release);
    return fd_;
}

} // namespace platform
