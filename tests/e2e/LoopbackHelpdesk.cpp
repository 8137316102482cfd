#include "tests/e2e/LoopbackHelpdesk.h"

#include <algorithm>
#include <cctype>

namespace velmora::e2e {

// An empty list becomes one default Reply (201, not held), so replies_.size() - 1 in record()
// never underflows.
LoopbackHelpdesk::LoopbackHelpdesk(std::vector<Reply> replies)
    : replies_(replies.empty() ? std::vector<Reply>{Reply{}} : std::move(replies)) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { record(request, response); };
    server_.Post(".*", handler);
    server_.Get(".*", handler);
    // Binding first to a free port makes origin() valid before listening starts.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor then spins until the server runs, so a request sent right after construction
    // finds a listener.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
}

LoopbackHelpdesk::~LoopbackHelpdesk() {
    {
        std::lock_guard lock(mutex_);
        // Held handlers wake on stopping_; without it they would wait for release() forever.
        stopping_ = true;
    }
    arrived_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackHelpdesk::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<LoopbackHelpdesk::Request> LoopbackHelpdesk::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void LoopbackHelpdesk::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    arrived_.notify_all();
}

bool LoopbackHelpdesk::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

void LoopbackHelpdesk::record(const httplib::Request& request, httplib::Response& response) {
    Request copy{request.method, request.path, {}, request.body};
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        copy.headers[lower] = value;
    }
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        // Requests past the list reuse the last reply: with replies {A, B}, request 0 gets A,
        // request 1 gets B and request 2 gets min(2, 1) = 1, B again.
        reply = replies_[std::min(received_.size(), replies_.size() - 1)];
        received_.push_back(std::move(copy));
    }
    arrived_.notify_all();
    if (reply.held) {
        std::unique_lock lock(mutex_);
        // Held replies wait on the same condition variable as arrivals, so release() must notify
        // all waiters.
        arrived_.wait(lock, [this] { return released_ || stopping_; });
    }
    response.status = reply.status;
    // A 204 goes out without a body; every other status gets an empty JSON object.
    if (reply.status != 204) response.set_content("{}", "application/json");
}

} // namespace velmora::e2e
