#pragma once
// The status bar as the desktop records it: our status item (title and image name) and the
// titles of its menu, each change traced ("status: ..."), and the choice of a menu item by title
// ("menu: chose ..."), which calls the handler appkit installs. Any thread; the handler is called
// outside the lock, on the choosing thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct StatusMenuEntry {
    std::string title;
    bool separator = false;
    bool enabled = true;

    bool operator==(const StatusMenuEntry&) const = default;
};

struct StatusItemRecord {
    std::string title;
    std::string imageName;

    bool operator==(const StatusItemRecord&) const = default;
};

class DesktopStatusBar {
public:
    // Returns whether an item with that title was found and acted on.
    using ChooseHandler = std::function<bool(const std::string& title)>;

    DesktopStatusBar() = default;
    DesktopStatusBar(const DesktopStatusBar&) = delete;
    DesktopStatusBar& operator=(const DesktopStatusBar&) = delete;

    // Traced when it differs from what is shown.
    void setItem(StatusItemRecord item);
    void removeItem();
    std::optional<StatusItemRecord> item() const;

    // Traced when it differs from what is recorded.
    void setMenu(std::vector<StatusMenuEntry> entries);
    std::vector<StatusMenuEntry> menu() const;

    void setChooseHandler(ChooseHandler handler);
    // Traced; false without a handler or when the handler found no such item.
    bool choose(const std::string& title);

private:
    mutable std::mutex mutex_;
    std::optional<StatusItemRecord> item_;
    std::vector<StatusMenuEntry> menu_;
    std::shared_ptr<const ChooseHandler> handler_;
};

} // namespace platform
