#pragma once
// The per-process spool that the crash reporter, the usage analytics and the error tracker write
// to: one JSON object per line, appended to
//   <state home>/<bundle identifier or "velmora">/reports/<pid>-<start time>.jsonl
// where the state home is $XDG_STATE_HOME (when absolute) or ~/.local/state. Directories made
// here get mode 0700, the file 0600; it is opened on first use and never closed, so the crash
// path can write to it from a signal handler. Any thread: each line goes out in one locked
// write, so lines from several threads never mix.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class ReportSpool {
public:
    // The process's spool at the default path. Made at first use, never destroyed.
    static std::shared_ptr<ReportSpool> shared();
    // The default spool path for this process (computed once; stays the same for the process).
    static std::string defaultPath();

    // A spool at `path` (its directory is made when missing).
    explicit ReportSpool(std::string path);
    ~ReportSpool();
    ReportSpool(const ReportSpool&) = delete;
    ReportSpool& operator=(const ReportSpool&) = delete;

    const std::string& path() const { return path_; }

    // Appends `line` and a newline. False when the file cannot be opened or written; the first
    // failure to open says so once on stderr and later appends fail quietly.
    bool append(std::string_view line);

    // The open descriptor (opening the file when needed); -1 when it cannot be opened. Valid for
    // the life of the process.
    int descriptor();

private:
    int openLocked();

    const std::string path_;
    std::mutex mutex_;
    int fd_ = -1;
    bool failed_ = false;
};

} // namespace platform
