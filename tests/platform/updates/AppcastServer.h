#pragma once
// A loopback feed server (cpp-httplib): each path answers with the status and body set for it
// (404 for others), and every requested path is recorded. The handler thread and the test share
// the pages and the record under a mutex.
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::testing {

class AppcastServer {
public:
    AppcastServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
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
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a listen loop that has begun.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~AppcastServer() {
        server_.stop();
        thread_.join();
    }
    AppcastServer(const AppcastServer&) = delete;
    AppcastServer& operator=(const AppcastServer&) = delete;

    void serve(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        pages_[path] = {status, std::move(body)};
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> pages_;
    std::vector<std::string> requested_;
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
