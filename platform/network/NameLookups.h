#pragma once
// Name lookups of the whole process, bounded in number. A lookup reads /etc/hosts and asks the
// name servers of /etc/resolv.conf as the system's resolver does (c-ares, the files read anew for
// each lookup), all on one thread of this object's own. At most `inFlight` lookups run at once, and
// `reserved` of those places are kept for lookups of the reserved share (the poll page's own load
// and the update check), so a page's frames never starve them. A lookup past the bound waits its
// turn in a queue: no thread, no socket of its own. Cancelling abandons a lookup at once, queued or
// running: its sockets are closed and its place goes to the next in line. Any thread.
#include "platform/network/ThisComputer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class NameLookups {
public:
    enum class Share { ordinary, reserved };
    // Whether a lookup past the bound waits its turn, or fails at once (for a caller that would
    // wait holding a thread).
    enum class Start { inTurn, onlyIfPlaceFree };

    struct Answer {
        std::vector<ThisComputer::Address> addresses;  // empty when the name was not found
        std::string failure;                           // why, when it was not
    };
    using Done = std::function<void(Answer)>;
    using Cancel = std::function<void()>;
    using CancelCheck = std::function<bool()>;

    struct Limits {
        std::size_t inFlight = 32;
        std::size_t reserved = 4;
    };

    // `servers` ("address:port,...") replaces the name servers of resolv.conf: tests only.
    NameLookups();
    explicit NameLookups(Limits limits, std::string servers = {});
    ~NameLookups();
    NameLookups(const NameLookups&) = delete;
    NameLookups& operator=(const NameLookups&) = delete;

    // The process's lookups (made on first use, never destroyed).
    static NameLookups& shared();
    // Abandons every lookup of the shared object, if there is one, and ends its thread; later
    // lookups fail at once. For the process's exit. Destroying an object does the same.
    static void stopShared();

    // Starts looking `name` up, or queues it behind the bound (with Start::onlyIfPlaceFree, fails
    // instead: `allTakenFailure`). `done` runs once, unless the returned function was called first
    // (it may be called any number of times, from any thread, also after `done`): on the lookup
    // thread, at once on the calling thread when stopped or refused, or on the thread that stops
    // the lookups for those still queued or running then ("name lookups have stopped").
    Cancel lookup(const std::string& name, Share share, Done done, Start start = Start::inTurn);
    // The same, waiting for the answer; none once `isCancelled` gives true or `seconds` passed
    // (then the lookup is abandoned). Checks `isCancelled` every few tens of milliseconds.
    std::optional<Answer> lookupAndWait(const std::string& name, Share share, const CancelCheck& isCancelled,
                                        double seconds, Start start = Start::inTurn);

    // The failure of a lookup refused with Start::onlyIfPlaceFree.
    static constexpr const char* allTakenFailure = "every name lookup place is taken";

    // Lookups running, and waiting for their turn (diagnostics and tests).
    std::size_t running() const;
    std::size_t waiting() const;

    const Limits& limits() const { return limits_; }

private:
    struct State;
    const Limits limits_;
    std::shared_ptr<State> state_;
};

} // namespace platform
