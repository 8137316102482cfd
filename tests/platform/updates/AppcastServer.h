#pragma once
// A loopback feed server (cpp-httplib): each path answers with the status and body set for it
// (404 for others), and every requested path is recorded. The handler thread and the test share
// the pages and the record under a mutex.
#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing {

class AppcastServer {
public:
    AppcastServer() = default;
    AppcastServer(const AppcastServer&) = delete;
    AppcastServer& operator=(const AppcastServer&) = delete;

    void serve(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        pages_[path] = {status, std::move(body)};
    }
    std::string url(const std::string& path) const { return loopback_.url(path); }
    int port() const { return loopback_.port(); }
    std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> pages_;
    std::vector<std::string> requested_;
    // Last: it stops before what its handler uses goes.
    LoopbackServer loopback_{[this](httplib::Server& server) {
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            requested_.push_back(req.path);
            auto page = pages_.find(req.path);
            if (page == pages_.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            res.status = page->second.first;
            res.set_content(page->second.second, "application/rss+xml");
        });
    }};
};

// An appcast with one item per (version, short version) pair; an empty short version is left out.
inline std::string appcastXml(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Velmora</title>)";
    for (const auto& [version, shortVersion] : items) {
        xml += "<item><title>Version " + version + "</title><enclosure url=\"https://downloads.example.com/v" + version +
               ".zip\" sparkle:version=\"" + version + "\"";
        if (!shortVersion.empty()) xml += " sparkle:shortVersionString=\"" + shortVersion + "\"";
        xml += " length=\"1\" type=\"application/octet-stream\"/></item>";
    }
    return xml + "</channel></rss>";
}

} // namespace velmora::testing
