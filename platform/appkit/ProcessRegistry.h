#pragma once
// The registry of our own processes: a per-user runtime folder ($XDG_RUNTIME_DIR/velmora-processes,
// else /tmp/velmora-<uid>/processes; mode 0700, owned by this user) where every instance of one of
// our bundles enters itself at start, one small file per process (RegistryEntry). Lookups never
// read every process of the machine: they read the folder only when it changed (an inotify watch;
// a file's modification time would miss two changes within one timestamp tick) and check each new
// entry once: a pidfd for the process, its start time and owner from /proc/<pid>/stat (same user
// only), its executable inside the entry's bundle, and that bundle's identifier. After that the
// pidfd alone says whether the process still runs. Entries of ended processes are removed by the
// first reader that finds them. Without a usable folder the registry is empty. Internal to
// platform/appkit. Any thread.
#include "platform/appkit/BundleProcesses.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class ProcessHandle;

class ProcessRegistry {
public:
    struct Member {
        BundleProcess process;
        std::shared_ptr<ProcessHandle> handle;  // opened when the entry was checked
    };

    // The registry in the user's runtime folder; made at first use and never destroyed.
    static ProcessRegistry& shared();
    // The user's runtime folder for the registry, made when missing; none when it cannot be made
    // or is not this user's alone.
    static std::optional<std::string> defaultFolder();

    // A registry over `folder` (tests); none: always empty.
    explicit ProcessRegistry(std::optional<std::string> folder);
    ~ProcessRegistry();
    ProcessRegistry(const ProcessRegistry&) = delete;
    ProcessRegistry& operator=(const ProcessRegistry&) = delete;

    const std::optional<std::string>& folder() const { return folder_; }

    // Enters a running process of this user whose executable lies directly in X.app/Contents/MacOS/
    // of a bundle with an identifier (this process, or a child just started), with the next launch
    // order; a process entered before keeps its own. Joins take turns under a lock on the folder,
    // so an instance that joined earlier is in the folder when a later one looks. None otherwise.
    std::optional<BundleProcess> add(pid_t pid);
    // Removes the entry of that process, if any.
    void remove(const BundleProcess& process);

    // The running, checked members with that bundle identifier, by ascending process identifier.
    std::vector<Member> members(const std::string& bundleIdentifier);
    // The running, checked member with that process identifier.
    std::optional<Member> member(pid_t pid);

private:
    // Reads the folder again when it changed since the last time (or cannot be watched).
    void refreshLocked();
    // Drains the watch; true when an entry may have changed. Names that changed are forgotten.
    bool takeChangesLocked();
    void startWatchingLocked();
    // Checks one entry file; none when it is not to be trusted. Removes entries of ended processes.
    std::optional<Member> check(const std::string& name);
    // Drops members whose process has ended, and their entries.
    void dropEndedLocked(std::vector<std::map<std::string, std::optional<Member>>::iterator>& candidates);
    void removeFile(const std::string& name) const;

    const std::optional<std::string> folder_;
    std::mutex mutex_;
    int watchFd_ = -1;
    bool listed_ = false;
    // By entry file name; none for an entry that did not pass the checks (checked again when the
    // file changes).
    std::map<std::string, std::optional<Member>> known_;
};

} // namespace platform
