#pragma once
// The per-process spool that the crash reporter, the usage analytics and the error tracker write
// to: one JSON object per line, appended to
//   <state home>/<bundle identifier or "velmora">/reports/<pid>-<start time>.jsonl
// where the state home is $XDG_STATE_HOME (when absolute) or ~/.local/state. Directories made
// here get mode 0700, the files 0600.
//
// The spool is bounded: it is two segments, the current file and the one before it
// (previousPath()). When a line would take the current segment past half the capacity, the
// current segment replaces the previous one (dropping the oldest reports) and a new one starts,
// so the two never hold more than the capacity. A line is always written whole; one that alone
// is larger than a segment is replaced by a short "dropped" record saying how long it was. The
// one crash record a process may write comes on top (it is written from a signal handler, which
// cannot rotate).
//
// The folder is bounded across processes too: when a spool first opens its file, it prunes the
// spool files ("<pid>-<start time>.jsonl" and their ".1" segments) of processes that have ended,
// oldest first, until the folder holds at most folderFileCap of them. A file whose process still
// runs is never removed (a pid in use counts as running, even when it was reused).
//
// Failures to open or to write (a read-only folder, a full disk) are said once on stderr, and again
// only after a write has worked since.
//
// Any thread: each line goes out in one locked write, so lines from several threads never mix.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ReportSpool {
public:
    static constexpr std::size_t defaultCapacity = 1024 * 1024;
    // Every spool holds at least this much, so a capacity below it is raised to it.
    static constexpr std::size_t minimumCapacity = 4096;
    // Spool files an opening spool leaves in its folder, unless running processes hold more.
    static constexpr std::size_t folderFileCap = 32;

    // The process's spool at the default path. Made at first use, never destroyed.
    static std::shared_ptr<ReportSpool> shared();
    // The default spool path for this process (computed once; stays the same for the process).
    static std::string defaultPath();

    // A spool at `path` (its directory is made when missing) holding at most `capacity` bytes.
    explicit ReportSpool(std::string path, std::size_t capacity = defaultCapacity);
    ~ReportSpool();
    ReportSpool(const ReportSpool&) = delete;
    ReportSpool& operator=(const ReportSpool&) = delete;

    const std::string& path() const { return path_; }
    // The older segment: the path with ".1" before its ".jsonl" (or after it, without one).
    const std::string& previousPath() const { return previousPath_; }
    // The segments that exist, oldest first.
    std::vector<std::string> files() const;
    std::size_t capacity() const { return segmentLimit_ * 2; }

    // Appends `line` and a newline. False when the file cannot be opened or written; a failure to
    // open says so once on stderr and later appends fail quietly; a failed write says so once
    // for each run of failures.
    bool append(std::string_view line);

    // The open descriptor (opening the file when needed); -1 when it cannot be opened.
    int descriptor();
    // The current segment's descriptor without locking or opening, for a signal handler:
    // -1 before the first open. A descriptor given out here stays open at least until the
    // segment after next starts.
    int signalSafeDescriptor() const noexcept { return published_.load(std::memory_order_acquire); }

private:
    int openLocked();
    bool rotateLocked();
    bool writeLocked(int fd, std::string_view text);
    void pruneFolderLocked() const;

    const std::string path_;
    const std::string previousPath_;
    const std::size_t segmentLimit_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    int retiredFd_ = -1;
    std::size_t size_ = 0;  // of the current segment
    bool failed_ = false;
    bool writeFailing_ = false;  // the last write failed and said so
    std::atomic<int> published_{-1};
    static_assert(std::atomic<int>::is_always_lock_free);
};

} // namespace platform
