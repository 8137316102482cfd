#pragma once
// Whole-file reads and atomic whole-file writes. Any thread.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::file {

// The file's bytes; none when it cannot be opened or read.
std::optional<std::string> read(const std::string& path);

// The result of readRegular(): the bytes read and the status of the file they came from.
struct RegularFileRead {
    enum class Outcome { read, missing, notRegular, tooLarge, failed };
    Outcome outcome = Outcome::failed;
    std::string contents;
    struct stat status {};
};

// Reads a regular file of at most `maxSize` bytes. Anything else (a FIFO, a device, a directory,
// a socket) is refused without waiting: opened non-blocking and checked before any read, so a
// path swapped for a FIFO after a stat still cannot block the caller.
RegularFileRead readRegular(const std::string& path, std::size_t maxSize);

// Creates the directory that is to hold `path`, and its missing parents (mode 0700).
void makeParentDirectory(const std::string& path);

// Writes `contents` to a new file beside `path`, flushes it to disk and renames it over `path`,
// so readers see the old or the new contents, never a part. Creates the parent directory (mode
// 0700) when it is missing. False when any step fails (errno then says why); `path` is then
// untouched. `written`, when
// given, receives the status of the new file (its inode, size and modification time are those
// `path` has after the rename).
bool writeAtomically(const std::string& path, std::string_view contents, mode_t mode = 0600,
                     struct stat* written = nullptr);

// Removes temporary files that writeAtomically() left beside `path` in processes that died
// before renaming them (killed mid-write). Files of running processes are left alone: a file's
// writer has ended when no process has its pid, or when the process with that pid (this one, say)
// started after the file was last written.
void removeStaleTemporaries(const std::string& path);

} // namespace platform::file
