#pragma once
// A loopback helpdesk (cpp-httplib) that records every request it receives and answers the
// tickets endpoint with a chosen status. The handler thread and the test share the record under
// a mutex.
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

class HelpdeskServer {
public:
    struct Received {
        std::string method;
        std::string path;
        std::string authorization;
        std::string contentType;
        std::string body;
    };

    HelpdeskServer() {
        server_.Post("/api/v2/tickets", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            const int code = status.load();
            res.status = code;
            if (code == 302) res.set_header("Location", "/elsewhere");
            if (code != 204) res.set_content("{\"id\":1}", "application/json");
        });
        server_.Post("/elsewhere", [this](const httplib::Request& req, httplib::Response&) { record(req); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a listen loop that has begun.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~HelpdeskServer() {
        server_.stop();
        thread_.join();
    }
    HelpdeskServer(const HelpdeskServer&) = delete;
    HelpdeskServer& operator=(const HelpdeskServer&) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    std::atomic<int> status{201};

private:
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        received_.push_back({req.method, req.path, req.get_header_value("Authorization"),
                             req.get_header_value("Content-Type"), req.body});
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
};

} // namespace velmora::testing
