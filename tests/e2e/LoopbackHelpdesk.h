#pragma once
// A helpdesk on the loopback interface for the application under test: it records every request
// and answers each with a preset status. The bundle is pointed at it through its Info.plist.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::e2e {

class LoopbackHelpdesk {
public:
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    // Each reply waits `delay` first (a slow helpdesk, to cancel a request in flight); the wait
    // ends early when the helpdesk goes.
    explicit LoopbackHelpdesk(int status = 201, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ~LoopbackHelpdesk();
    LoopbackHelpdesk(const LoopbackHelpdesk&) = delete;
    LoopbackHelpdesk& operator=(const LoopbackHelpdesk&) = delete;

    // "http://127.0.0.1:<port>", the value of the helpdesk host setting.
    std::string origin() const;
    std::vector<Request> received() const;
    // Whether at least `count` requests arrived within `timeout`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void record(const httplib::Request& request, httplib::Response& response);

    const int status_;
    const std::chrono::milliseconds delay_;
    bool stopping_ = false;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Request> received_;
};

} // namespace velmora::e2e
