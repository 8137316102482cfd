#pragma once
// The registry of our own processes: a private per-user folder (mode 0700, owned by this user;
// the first of candidateFolders() that can be made and written) where every instance of one of
// our bundles enters itself at start, one small file per process (RegistryEntry). Lookups never
// read every process of the machine: they read the folder only when it changed (an inotify watch;
// a file's modification time would miss two changes within one timestamp tick) and check each new
// entry once: a pidfd for the process, its start time and owner from /proc/<pid>/stat (same user
// only; a zombie runs no more), and the identifier of the entry's bundle. The executable was
// checked when the process joined; afterwards it only must not lie in another application's
// bundle, as a process is known by the bundle it was launched from whatever becomes of that file
// (an upgrade replaces it) or whichever tool runs it. After that the pidfd alone says whether the
// process still runs. Entries of ended processes are removed by the first reader that finds them. A folder that cannot be read keeps what was known of it: "could not
// read" never reads as "nobody runs". Without any usable folder the registry is empty, and says
// so. The process's own entry is kept: when its folder is removed (or made again by someone else)
// the shared registry makes it again and writes the entry anew, so a later launch still finds
// this instance. Internal to platform/appkit. Any thread.
#include "platform/appkit/BundleProcesses.h"
#include "platform/appkit/InstanceRole.h"

#include <atomic>
#include <chrono>
#include <cstdint>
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
        InstanceRole role = InstanceRole::undecided;
        std::optional<pid_t> observer = std::nullopt;  // a main instance's: 0 while it is being launched
        std::optional<std::uint64_t> observerStartTime = std::nullopt;  // that observer's, when recorded
    };

    // The label of the registry's messages in the log.
    static constexpr const char* diagnosticLabel = "ProcessRegistry";

    // How long a launch or a join waits for the folder's lock. An instance stopped inside its
    // turn (SIGSTOP, a debugger) must not block every later launch; past this the launch decides
    // from the entries it can read.
    static constexpr std::chrono::milliseconds turnLimit{3000};

    // Holds the folder's lock while it lives: joins and launch turns take place one at a time
    // across processes. Not held when the folder has no usable lock file, or when the lock was
    // not free within the limit (timedOut()).
    class Turn {
    public:
        Turn() = default;
        Turn(const std::string& folder, std::chrono::milliseconds limit);
        ~Turn();
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        bool held() const { return fd_ >= 0; }
        bool timedOut() const { return timedOut_; }
        // How long it waited for the lock.
        std::chrono::milliseconds waited() const { return waited_; }

    private:
        int fd_ = -1;
        bool timedOut_ = false;
        std::chrono::milliseconds waited_{0};
    };

    // A running process of our bundle found outside every registry (see earlierProcesses()).
    struct Found {
        Member member;                   // its role undecided
        std::vector<std::string> arguments;  // the program path left out
    };

    // The registry in the first usable of candidateFolders(); chosen at first use, with one
    // diagnostic that names every place passed over and why; never destroyed.
    static ProcessRegistry& shared();
    // Where the registry may live, most preferred first: the user's runtime folder
    // ($XDG_RUNTIME_DIR/velmora-processes, when that folder is private), a folder of this user's
    // own in /tmp (/tmp/velmora-<uid>/processes), then one in the user's cache folder
    // ($XDG_CACHE_HOME or ~/.cache, /velmora-<uid>-processes).
    static std::vector<std::string> candidateFolders();
    // The first of `candidates` that is (or can be made) a private folder of this user in a parent
    // no one else may write, and in which files can be written and locked; each one passed over
    // adds a line to `refused` saying why. None when no candidate works.
    // `made` tells whether that folder was made by this call (it did not exist).
    static std::optional<std::string> firstUsableFolder(const std::vector<std::string>& candidates,
                                                        std::vector<std::string>* refused = nullptr,
                                                        bool* made = nullptr);
    // firstUsableFolder(candidateFolders()).
    static std::optional<std::string> defaultFolder();

    // A registry over `folder` (tests); none: always empty. A read-only one makes nothing, keeps no
    // watch and only reads the folder (it still drops the entries of ended processes): for a look
    // at another place the registry may be in. The entry of `keptProcess` (0: this process) is
    // written again by the next lookup or write after the folder was removed or emptied.
    explicit ProcessRegistry(std::optional<std::string> folder, bool readOnly = false, pid_t keptProcess = 0);
    ~ProcessRegistry();
    ProcessRegistry(const ProcessRegistry&) = delete;
    ProcessRegistry& operator=(const ProcessRegistry&) = delete;

    const std::optional<std::string>& folder() const { return folder_; }
    // Whether the choice of the shared registry's folder found its place in doubt: a place
    // preferred to it was passed over (the user's runtime folder too, when there is no private one
    // to use), or the folder had to be made (it is new, or was removed while instances ran).
    // Other registries: false.
    bool chosenInDoubt() const { return chosenInDoubt_; }

    // Enters a running process of this user whose executable lies directly in X.app/Contents/MacOS/
    // of a bundle with an identifier (this process, or a child just started), with the next launch
    // order; a process entered before keeps its own. Joins take turns under a lock on the folder,
    // so an instance that joined earlier is in the folder when a later one looks. None otherwise.
    std::optional<BundleProcess> add(pid_t pid);
    // Removes the entry of that process, if any.
    void remove(const BundleProcess& process);
    // Rewrites the entry of a process entered before with its role (and, for a main instance, its
    // observer with that observer's start time). False when it cannot be written.
    bool record(const BundleProcess& process, InstanceRole role, std::optional<pid_t> observer,
                std::optional<std::uint64_t> observerStartTime = std::nullopt);
    // Waits at most `limit` for the folder's lock (see Turn). Not held without a folder.
    Turn takeTurn(std::chrono::milliseconds limit = turnLimit) const;
    // How long the kept process's join waited for the lock: a launch waits at most turnLimit in
    // all, not once to join and again for its turn.
    std::chrono::milliseconds ownJoinWait() const { return ownJoinWait_.load(); }

    // The running, checked members with that bundle identifier, by ascending process identifier.
    std::vector<Member> members(const std::string& bundleIdentifier);
    // The running, checked member with that process identifier.
    std::optional<Member> member(pid_t pid);
    // Whether the last look at the folder could read it (always false without a folder).
    bool readable();

    // A running process of this user whose executable lies in a bundle with that identifier (one
    // replaced since counts by the path it was launched from), without an entry (it has no role):
    // for a process the registry cannot hold or has not seen.
    static std::optional<Member> inspect(pid_t pid, const std::string& bundleIdentifier);
    // A running process of this user named by its identifier and start time, whatever its
    // executable (an instance run under a tool that has no entry): taken to be of the bundle at
    // `bundlePath`, for a launcher that named itself. None when it has ended.
    static std::optional<Member> identify(pid_t pid, std::uint64_t startTime, const std::string& bundleIdentifier,
                                          const std::string& bundlePath);
    // The running processes of this user with that bundle identifier that started before this
    // one, found by reading /proc: for a launch that cannot trust the registry's folder (it was
    // passed over, made anew, or its lock not had). Costly; never on a lookup.
    static std::vector<Found> earlierProcesses(const std::string& bundleIdentifier);

private:
    friend class ProcessRegistryKeeper;
    // Makes the folder when it is missing and, when it had to be made or this process's entries
    // are missing from it, writes them again. False when the folder cannot be made.
    bool restoreLocked();
    void rememberOwnLocked(const std::string& name, const std::string& text);
    // Starts (once) the thread that restores this process's entry whenever the folder goes away
    // or is made again. Shared registry only.
    void keepOwnEntry();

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
    const bool readOnly_ = false;
    const pid_t keptProcess_;
    bool chosenInDoubt_ = false;
    bool keeping_ = false;
    std::atomic<std::chrono::milliseconds> ownJoinWait_{std::chrono::milliseconds(0)};
    std::mutex mutex_;
    // The kept process's entries (by file name, with their text), written again when lost.
    std::map<std::string, std::string> ownEntries_;
    int watchFd_ = -1;
    bool listed_ = false;
    bool readFailed_ = false;
    // By entry file name; none for an entry that did not pass the checks (checked again when the
    // file changes).
    std::map<std::string, std::optional<Member>> known_;
};

} // namespace platform
