#pragma once
// Notification banners on the desktop. appkit's user-notification center posts them and installs
// the click handler; a test or scenario clicks a banner or one of its buttons, which calls the
// handler. Posting, removing and clicking are traced ("banner: ..."). Any thread; the handler
// is called outside the lock, on the clicking thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Banner {
    std::string identifier;
    std::string title;
    std::string subtitle;
    std::string informativeText;
    std::optional<std::string> actionButtonTitle;  // none: no action button
    std::string otherButtonTitle;                  // the close button's title; empty for the default

    bool operator==(const Banner&) const = default;
};

class DesktopBanners {
public:
    enum class Part { banner, actionButton, otherButton };
    using ClickHandler = std::function<void(const Banner& banner, Part part)>;

    DesktopBanners() = default;
    DesktopBanners(const DesktopBanners&) = delete;
    DesktopBanners& operator=(const DesktopBanners&) = delete;

    // A banner with an identifier already shown replaces it.
    void post(Banner banner);
    bool remove(const std::string& identifier);
    void removeAll();
    std::vector<Banner> shown() const;  // oldest first

    void setClickHandler(ClickHandler handler);
    // Clicks the banner with that identifier (empty: the latest banner, or the latest one whose
    // title equals `title` when given). False when there is no such banner, no action button to
    // click, or no handler. A click on the banner or a button dismisses it.
    bool click(const std::string& identifier, Part part);
    bool clickLatest(Part part, const std::optional<std::string>& title = std::nullopt);

private:
    bool click(const std::optional<Banner>& target, Part part);

    mutable std::mutex mutex_;
    std::vector<Banner> banners_;
    std::shared_ptr<const ClickHandler> handler_;
};

} // namespace platform
