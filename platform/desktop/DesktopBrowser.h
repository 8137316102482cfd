#pragma once
// The desktop's web browser: records the pages it was asked to open, each traced
// ("browser: https://..."). Any thread.
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class DesktopBrowser {
public:
    DesktopBrowser() = default;
    DesktopBrowser(const DesktopBrowser&) = delete;
    DesktopBrowser& operator=(const DesktopBrowser&) = delete;

    void open(const std::string& url);
    std::vector<std::string> openedUrls() const;  // oldest first

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

} // namespace platform
