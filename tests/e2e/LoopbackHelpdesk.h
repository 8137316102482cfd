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

    // How the helpdesk answers one request: with `status`, at once or, when `held`, only once
    // release() was called (or the helpdesk goes), so a request stays in flight for as long as
    // the test needs.
    struct Reply {
        int status = 201;
        bool held = false;
    };

    explicit LoopbackHelpdesk(int status = 201) : LoopbackHelpdesk(std::vector<Reply>{{status, false}}) {}
    // The nth request gets replies[n]; requests past the list get its last one.
    explicit LoopbackHelpdesk(std::vector<Reply> replies);
    ~LoopbackHelpdesk();
    LoopbackHelpdesk(const LoopbackHelpdesk&) = delete;
    LoopbackHelpdesk& operator=(const LoopbackHelpdesk&) = delete;

    // "http://127.0.0.1:<port>", the value of the helpdesk host setting.
    std::string origin() const;
    std::vector<Request> received() const;
    // Whether at least `count` requests arrived within `timeout`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Held replies, now and later, go out.
    void release();

private:
    void record(const httplib::Request& request, httplib::Response& response);

    const std::vector<Reply> replies_;
    bool released_ = false;
    bool stopping_ = false;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Request> received_;
};

} // namespace velmora::e2e
