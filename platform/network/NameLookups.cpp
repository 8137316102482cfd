/*
 * Resolves host names with c-ares on one background thread, opening a channel per lookup and
 * capping how many run at once, with part of the cap kept for the reserved share. A caller's
 * lookup queues an Entry under the mutex, promote gives it a place, and signal wakes the thread
 * through an eventfd. The thread takes toStart and toAbandon, opens or destroys channels, polls
 * their sockets, and on an answer frees the place with release and calls the Done outside the
 * lock. Cancel functions hold only a weak pointer to State; stop joins the thread and fails every
 * Done still waiting.
 */
#include "platform/network/NameLookups.h"

#include <ares.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace platform {

namespace {

// Both families come back in one 16-byte form. An IPv4 address becomes the IPv4-mapped IPv6 form:
// ten zero bytes, two 0xff bytes, then its four bytes. Any other family is read as IPv6, which is
// only sound because onAnswer passes nothing but AF_INET and AF_INET6.
ThisComputer::Address addressOf(const sockaddr* address) {
    ThisComputer::Address bytes{};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
        bytes[10] = bytes[11] = 0xff;
        std::copy(v4, v4 + 4, bytes.begin() + 12);
    } else {
        const auto& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        std::copy(v6.s6_addr, v6.s6_addr + 16, bytes.begin());
    }
    return bytes;
}

// One lookup between its start and its answer, as the lookup thread keeps it.
struct Active {
    std::uint64_t id = 0;
    ares_channel channel = nullptr;
    // Set by onAnswer and read by run, both on the lookup thread, so Active needs no lock.
    bool answered = false;
    NameLookups::Answer answer;
};

// c-ares calls this on the lookup thread, either inside ares_getaddrinfo (hosts-file answers) or
// inside ares_process_fd. ARES_EDESTRUCTION comes while the channel is being destroyed, and then
// no answer is wanted.
void onAnswer(void* argument, int status, int, ares_addrinfo* result) {
    if (status == ARES_EDESTRUCTION) return;  // abandoned: nobody waits for it
    auto* active = static_cast<Active*>(argument);
    active->answered = true;
    if (status == ARES_SUCCESS && result) {
        for (auto* node = result->nodes; node; node = node->ai_next)
            if (node->ai_addr && (node->ai_family == AF_INET || node->ai_family == AF_INET6))
                active->answer.addresses.push_back(addressOf(node->ai_addr));
    }
    // A failure is recorded only when no usable address came back. A successful reply holding no
    // IPv4 or IPv6 node reads "no address"; any other status gives c-ares's error text.
    if (active->answer.addresses.empty()) active->answer.failure = status == ARES_SUCCESS ? "no address" : ares_strerror(status);
    if (result) ares_freeaddrinfo(result);
}

} // namespace

struct NameLookups::State {
    struct Entry {
        std::uint64_t id = 0;
        std::string name;
        Share share = Share::ordinary;
        Done done;  // empty once abandoned
        // Decides what a cancel does: an unplaced entry is simply taken out of its line, while a
        // placed one must have its channel abandoned by the thread.
        bool placed = false;
    };

    State(Limits limitsGiven, std::string serversGiven) : limits(limitsGiven), servers(std::move(serversGiven)) {
        // The eventfd is readable after any write, which wakes run's poll. It is non-blocking so
        // that draining it never stalls the thread.
        wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~State() {
        if (wake >= 0) ::close(wake);
    }

    void signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    // Under the lock: gives free places to the lookups in line, the reserved share first.
    void promote() {
        while (true) {
            auto& reservedLine = queued[static_cast<int>(Share::reserved)];
            auto& ordinaryLine = queued[static_cast<int>(Share::ordinary)];
            std::deque<std::shared_ptr<Entry>>* line = nullptr;
            if (!reservedLine.empty() && placesTaken < limits.inFlight)
                line = &reservedLine;
            else if (!ordinaryLine.empty() && placesTaken + limits.reserved < limits.inFlight)
                line = &ordinaryLine;
            if (!line) return;
            auto entry = line->front();
            line->pop_front();
            entry->placed = true;
            ++placesTaken;
            toStart.push_back(entry);
        }
    }

    // Frees the place of a lookup that ended or was abandoned; its `done` when it still wants one.
    Done release(std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto found = entries.find(id);
        if (found == entries.end()) return {};
        Done done = std::move(found->second->done);
        entries.erase(found);
        --placesTaken;
        promote();
        return done;
    }

    // Ends the lookup thread; the `done` of every lookup still queued or running, to be called
    // once outside the lock.
    std::vector<Done> stop() {
        {
            std::lock_guard lock(mutex);
            if (stopping) return {};
            stopping = true;
        }
        signal();
        if (thread.joinable()) thread.join();
        std::vector<Done> remaining;
        std::lock_guard lock(mutex);
        for (auto& [id, entry] : entries)
            if (entry->done) remaining.push_back(std::move(entry->done));
        entries.clear();
        queued[0].clear();
        queued[1].clear();
        toStart.clear();
        toAbandon.clear();
        placesTaken = 0;
        return remaining;
    }

    void run();
    void start(const std::shared_ptr<Entry>& entry, std::map<std::uint64_t, std::unique_ptr<Active>>& active);

    const Limits limits;
    const std::string servers;
    int wake = -1;
    std::thread thread;

    mutable std::mutex mutex;
    std::uint64_t nextId = 1;
    // Indexed by the integer value of Share, one line per share.
    std::deque<std::shared_ptr<Entry>> queued[2];
    std::unordered_map<std::uint64_t, std::shared_ptr<Entry>> entries;  // queued or placed
    // Entries placed by promote and not yet opened, which the thread starts on its next pass.
    std::vector<std::shared_ptr<Entry>> toStart;
    std::vector<std::uint64_t> toAbandon;
    // Counted from promote until release, so it includes entries still in toStart.
    std::size_t placesTaken = 0;
    bool stopping = false;
};

// If the channel can't be set up, the lookup is answered with c-ares's error at once and its place
// is freed.
void NameLookups::State::start(const std::shared_ptr<Entry>& entry, std::map<std::uint64_t, std::unique_ptr<Active>>& active) {
    ares_channel channel = nullptr;
    ares_options options{};
    // A channel per lookup: resolv.conf and the hosts file are read as they are now, and abandoning
    // the lookup closes exactly its sockets.
    int status = ares_init_options(&channel, &options, 0);
    // When servers is given, it replaces the system's name servers, in c-ares's comma-separated
    // host:port form.
    if (status == ARES_SUCCESS && !servers.empty()) status = ares_set_servers_ports_csv(channel, servers.c_str());
    if (status != ARES_SUCCESS) {
        if (channel) ares_destroy(channel);
        if (auto done = release(entry->id)) done(Answer{{}, ares_strerror(status)});
        return;
    }
    auto lookup = std::make_unique<Active>();
    lookup->id = entry->id;
    lookup->channel = channel;
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = ARES_AI_NOSORT;  // the connection tries the addresses in turn anyway
    // onAnswer may run inside this call, before active holds the Active. The unique_ptr keeps the
    // Active alive, and run's scan for answered lookups then delivers it.
    ares_getaddrinfo(channel, entry->name.c_str(), nullptr, &hints, onAnswer, lookup.get());
    active.emplace(entry->id, std::move(lookup));
}

void NameLookups::State::run() {
    std::map<std::uint64_t, std::unique_ptr<Active>> active;
    std::vector<pollfd> polled;
    std::vector<std::uint64_t> owners;
    while (true) {
        std::vector<std::shared_ptr<Entry>> starts;
        std::vector<std::uint64_t> abandons;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            starts.swap(toStart);
            abandons.swap(toAbandon);
            stop = stopping;
        }
        // Destroying the channels makes c-ares report ARES_EDESTRUCTION, which onAnswer ignores.
        // The pending Done callbacks are failed by stop after the join.
        if (stop) {
            for (auto& [id, lookup] : active) ares_destroy(lookup->channel);
            return;
        }
        for (const auto id : abandons) {
            auto found = active.find(id);
            if (found == active.end()) continue;  // not started yet (see below), or already answered
            ares_destroy(found->second->channel);
            active.erase(found);
            // The cancel already took this Done, so release only frees the place and promotes the
            // next lookup in line.
            release(id);
        }
        for (const auto& entry : starts) {
            bool abandoned = false;
            {
                std::lock_guard lock(mutex);
                abandoned = !entry->done;
            }
            // Cancelled between promotion and this pass, so its place is freed without opening a
            // channel.
            if (abandoned)
                release(entry->id);
            else
                start(entry, active);
        }

        // Answers found without the network (the hosts file) come at once.
        for (auto it = active.begin(); it != active.end();) {
            if (!it->second->answered) {
                ++it;
                continue;
            }
            ares_destroy(it->second->channel);
            auto answer = std::move(it->second->answer);
            const auto id = it->first;
            it = active.erase(it);
            if (auto done = release(id)) done(std::move(answer));
        }
        {
            std::lock_guard lock(mutex);
            // Work that arrived during this pass sends the loop round again instead of into poll.
            if (!toStart.empty() || !toAbandon.empty() || stopping) continue;
        }

        // Slot 0 is always the eventfd. owners runs parallel to polled and names each socket's
        // lookup; it holds 0 for the eventfd, which no lookup id uses because ids start at 1.
        polled.assign(1, pollfd{wake, POLLIN, 0});
        owners.assign(1, 0);
        int timeoutMs = -1;
        for (const auto& [id, lookup] : active) {
            ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
            const int bits = ares_getsock(lookup->channel, sockets, ARES_GETSOCK_MAXNUM);
            for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
                short events = 0;
                if (ARES_GETSOCK_READABLE(bits, i)) events |= POLLIN;
                if (ARES_GETSOCK_WRITABLE(bits, i)) events |= POLLOUT;
                if (!events) continue;
                polled.push_back(pollfd{sockets[i], events, 0});
                owners.push_back(id);
            }
            timeval wait{};
            if (ares_timeout(lookup->channel, nullptr, &wait)) {
                // Microseconds are rounded up, so poll never wakes before c-ares's timeout. For
                // example, 1 s and 1500 µs gives 1002 ms. A timeoutMs of -1 waits until a socket
                // or the eventfd wakes.
                const int ms = static_cast<int>(wait.tv_sec * 1000 + (wait.tv_usec + 999) / 1000);
                timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
            }
        }
        ::poll(polled.data(), polled.size(), timeoutMs);
        // Draining the counter stops the eventfd from staying readable and spinning the loop.
        if (polled[0].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wake, &count, sizeof count);
        }
        std::set<std::uint64_t> touched;
        for (std::size_t i = 1; i < polled.size(); ++i) {
            auto found = active.find(owners[i]);
            if (found == active.end() || !polled[i].revents) continue;
            // Errors and hang-ups are passed as readable so c-ares meets the failure on its read.
            const bool readable = polled[i].revents & (POLLIN | POLLERR | POLLHUP);
            const bool writable = polled[i].revents & POLLOUT;
            ares_process_fd(found->second->channel, readable ? polled[i].fd : ARES_SOCKET_BAD,
                            writable ? polled[i].fd : ARES_SOCKET_BAD);
            touched.insert(owners[i]);
        }
        // Time-outs and retries of the lookups no socket woke.
        for (auto& [id, lookup] : active)
            if (!touched.count(id) && !lookup->answered) ares_process_fd(lookup->channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    }
}

NameLookups::NameLookups() : NameLookups(Limits{}) {}

NameLookups::NameLookups(Limits limits, std::string servers)
    : limits_(limits), state_(std::make_shared<State>(limits, std::move(servers))) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { ares_library_init(ARES_LIB_INIT_ALL); });
    // The thread gets a raw State pointer. That is sound because the destructor's stop joins the
    // thread while state_ still holds the State.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

namespace {
void failStopped(std::vector<NameLookups::Done> remaining) {
    for (auto& done : remaining) done(NameLookups::Answer{{}, "name lookups have stopped"});
}
} // namespace

// Lookups still queued or running are answered with a failure, outside State's lock.
NameLookups::~NameLookups() { failStopped(state_->stop()); }

namespace {
std::atomic<NameLookups*> sharedLookups{nullptr};
std::mutex sharedMutex;
} // namespace

// Double-checked creation. The instance is never deleted, so references stay valid after
// stopShared; lookups made after that are refused.
NameLookups& NameLookups::shared() {
    if (auto* existing = sharedLookups.load()) return *existing;
    std::lock_guard lock(sharedMutex);
    if (auto* existing = sharedLookups.load()) return *existing;
    auto* made = new NameLookups;
    sharedLookups.store(made);
    return *made;
}

void NameLookups::stopShared() {
    if (auto* lookups = sharedLookups.load()) failStopped(lookups->state_->stop());
}

NameLookups::Cancel NameLookups::lookup(const std::string& name, Share share, Done done, Start start) {
    auto entry = std::make_shared<State::Entry>();
    entry->name = name;
    entry->share = share;
    entry->done = std::move(done);
    const char* refusal = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) {
            refusal = "name lookups have stopped";
        } else {
            entry->id = state_->nextId++;
            state_->entries.emplace(entry->id, entry);
            auto& line = state_->queued[static_cast<int>(share)];
            line.push_back(entry);
            state_->promote();
            // Promoting places whoever is first in line: a lookup still in line has no place free.
            if (!entry->placed && start == Start::onlyIfPlaceFree) {
                // The entry just pushed is last in its line, so pop_back removes exactly it.
                line.pop_back();
                state_->entries.erase(entry->id);
                refusal = allTakenFailure;
            }
        }
    }
    if (refusal) {
        // A refused lookup is answered on the caller's thread before lookup returns, and the
        // cancel it gets does nothing.
        entry->done(Answer{{}, refusal});
        return [] {};
    }
    state_->signal();
    std::weak_ptr<State> weak = state_;
    // Does nothing once the NameLookups is gone or the lookup was answered or already cancelled.
    // The Done is moved into dropped so that whatever it holds is destroyed after the lock is
    // released.
    return [weak, id = entry->id] {
        auto state = weak.lock();
        if (!state) return;
        Done dropped;  // destroyed outside the lock
        {
            std::lock_guard lock(state->mutex);
            auto found = state->entries.find(id);
            if (found == state->entries.end() || !found->second->done) return;
            dropped = std::move(found->second->done);
            if (!found->second->placed) {
                auto& line = state->queued[static_cast<int>(found->second->share)];
                line.erase(std::find(line.begin(), line.end(), found->second));
                state->entries.erase(found);
                return;
            }
            state->toAbandon.push_back(id);
        }
        state->signal();
    };
}

// Returns nullopt on cancel or timeout, after cancelling the lookup. The waiter is shared, so an
// answer arriving after that only writes into it.
std::optional<NameLookups::Answer> NameLookups::lookupAndWait(const std::string& name, Share share,
                                                              const CancelCheck& isCancelled, double seconds,
                                                              Start start) {
    struct Waiter {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<Answer> answer;
    };
    auto waiter = std::make_shared<Waiter>();
    auto cancel = lookup(name, share, [waiter](Answer answer) {
        std::lock_guard lock(waiter->mutex);
        waiter->answer = std::move(answer);
        waiter->answered.notify_all();
    }, start);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::unique_lock lock(waiter->mutex);
    while (!waiter->answer) {
        const auto now = Clock::now();
        if ((isCancelled && isCancelled()) || now >= deadline) break;
        // Waking at least every 25 ms bounds how late a cancellation is noticed. For example, with
        // seconds 0.06 the waits are 25, 25 and then the 10 ms left before the deadline.
        waiter->answered.wait_for(lock, std::min<Clock::duration>(std::chrono::milliseconds(25), deadline - now));
    }
    auto answer = std::move(waiter->answer);
    lock.unlock();
    if (!answer) cancel();
    return answer;
}

std::size_t NameLookups::running() const {
    std::lock_guard lock(state_->mutex);
    return state_->placesTaken;
}

// Lookups in either line that have no place yet.
std::size_t NameLookups::waiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->queued[0].size() + state_->queued[1].size();
}

} // namespace platform
