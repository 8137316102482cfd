#pragma once
// The status bar as the desktop records it: our status item (title and image name) and the
// entries of its menu, each change traced ("status: ..."); opening the menu ("menu: opened",
// then the entries as appkit shows them), the choice of a menu item by title ("menu: chose ...")
// and the press of a button in a menu entry's view ("menu: pressed ..."), each of which calls the
// handler appkit installs. Any thread; handlers are called outside the lock, on the calling
// thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct StatusMenuEntry {
    StatusMenuEntry() = default;
    StatusMenuEntry(std::string title_, bool separator_ = false, bool enabled_ = true, std::string view_ = {})
        : title(std::move(title_)), separator(separator_), enabled(enabled_), view(std::move(view_)) {}

    std::string title;
    bool separator = false;
    bool enabled = true;
    std::string view;  // what the entry's own view shows ("Velmora is active, [Disable]"); empty: none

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
    // Opening the menu; returns whether there is a menu to open.
    using OpenHandler = std::function<bool()>;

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

    void setOpenHandler(OpenHandler handler);
    // Traced; false without a handler or when there is no menu.
    bool open();
    // Called by appkit with the entries the opened menu shows: recorded and always traced
    // ("status: menu open [...]").
    void menuDidOpen(std::vector<StatusMenuEntry> entries);

    // A button with that title in an entry's view; same handler form as choosing.
    void setPressHandler(ChooseHandler handler);
    // Traced; false without a handler or when no visible, enabled button has that title.
    bool press(const std::string& buttonTitle);

    // The trace text of entries: "a | --- | (disabled) | {view}".
    static std::string describe(const std::vector<StatusMenuEntry>& entries);

private:
    mutable std::mutex mutex_;
    std::optional<StatusItemRecord> item_;
    std::vector<StatusMenuEntry> menu_;
    std::shared_ptr<const ChooseHandler> handler_;
    std::shared_ptr<const OpenHandler> openHandler_;
    std::shared_ptr<const ChooseHandler> pressHandler_;
};

} // namespace platform
