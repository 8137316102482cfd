#pragma once
// A loopback helpdesk (cpp-httplib) that records every request it receives and answers the
// tickets endpoint with a chosen status. The handler thread and the test share the record under
// a mutex.
#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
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

    HelpdeskServer() = default;
    HelpdeskServer(const HelpdeskServer&) = delete;
    HelpdeskServer& operator=(const HelpdeskServer&) = delete;

    std::string origin() const { return loopback_.origin(); }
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

    mutable std::mutex mutex_;
    std::vector<Received> received_;
    // Last: it stops before what its handlers use goes.
    LoopbackServer loopback_{[this](httplib::Server& server) {
        server.Post("/api/v2/tickets", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            const int code = status.load();
            res.status = code;
            if (code == 302) res.set_header("Location", "/elsewhere");
            if (code != 204) res.set_content("{\"id\":1}", "application/json");
        });
        server.Post("/elsewhere", [this](const httplib::Request& req, httplib::Response&) { record(req); });
    }};
};

} // namespace velmora::testing
