#pragma once
// An HTTP server of the test (cpp-httplib) on 127.0.0.1, on a port of its own, listening on a
// thread of its own while the object lives. The routes are registered before it listens, since
// the server's route tables are not guarded against its handler threads. An owner whose handlers
// reach its own members declares the server after them, so it stops before they go.
#include <httplib.h>

#include <functional>
#include <string>
#include <thread>

namespace velmora::testing {

class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a listen loop that has begun.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Closes the listening socket early: later connections to the port are refused.
    void stop() { server_.stop(); }

    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return origin() + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace velmora::testing
