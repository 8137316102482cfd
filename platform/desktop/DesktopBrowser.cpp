/*
 * Records each URL it is asked to open under the lock, then traces it after the lock is released.
 */
#include "platform/desktop/DesktopBrowser.h"

#include "platform/desktop/Trace.h"

namespace platform {

void DesktopBrowser::open(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
    }
    Trace::shared().emit("browser", "opened " + url);
}

std::vector<std::string> DesktopBrowser::openedUrls() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace platform
