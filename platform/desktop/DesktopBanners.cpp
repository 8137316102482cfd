/*
 * Keeps the list of shown banners and turns clicks on them into handler calls. post drops any
 * banner with the same identifier and appends the new one, so the list runs from oldest to latest
 * post. click by identifier and clickLatest both pick a copy of the banner under the lock. They
 * then pass it to the private click, which removes the banner, traces the click and calls the
 * handler outside the lock. describe and partName only build trace text.
 */
#include "platform/desktop/DesktopBanners.h"

#include "platform/desktop/Trace.h"

#include <algorithm>

namespace platform {
namespace {

std::string describe(const Banner& banner) {
    std::string text = "\"" + banner.title + "\"";
    if (!banner.subtitle.empty()) text += " \"" + banner.subtitle + "\"";
    if (!banner.informativeText.empty()) text += " \"" + banner.informativeText + "\"";
    if (banner.actionButtonTitle) text += " [" + *banner.actionButtonTitle + "]";
    return text;
}

std::string partName(DesktopBanners::Part part, const Banner& banner) {
    switch (part) {
    case DesktopBanners::Part::actionButton:
        // The fallback never shows here, because the private click has already refused
        // action-button clicks on banners without that title.
        return "button \"" + banner.actionButtonTitle.value_or("") + "\" of";
    case DesktopBanners::Part::otherButton:
        // An empty title for the other button is traced as "Close".
        return "button \"" + (banner.otherButtonTitle.empty() ? std::string("Close") : banner.otherButtonTitle) + "\" of";
    case DesktopBanners::Part::banner:
        break;
    }
    return "banner";
}

}  // namespace

void DesktopBanners::post(Banner banner) {
    // The trace text is built before the banner is moved into the list.
    const std::string text = "posted " + describe(banner);
    {
        std::lock_guard lock(mutex_);
        // Removing the old banner first keeps identifiers unique, so a repost moves the banner to
        // the end of the list.
        std::erase_if(banners_, [&](auto& shown) { return shown.identifier == banner.identifier; });
        banners_.push_back(std::move(banner));
    }
    Trace::shared().emit("banner", text);
}

bool DesktopBanners::remove(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    // Returns true only when a banner with that identifier was present.
    return std::erase_if(banners_, [&](auto& shown) { return shown.identifier == identifier; }) > 0;
}

void DesktopBanners::removeAll() {
    std::lock_guard lock(mutex_);
    banners_.clear();
}

std::vector<Banner> DesktopBanners::shown() const {
    std::lock_guard lock(mutex_);
    return banners_;
}

void DesktopBanners::setClickHandler(ClickHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = handler ? std::make_shared<const ClickHandler>(std::move(handler)) : nullptr;
}

bool DesktopBanners::click(const std::string& identifier, Part part) {
    std::optional<Banner> target;
    {
        std::lock_guard lock(mutex_);
        for (const auto& banner : banners_)
            if (banner.identifier == identifier) target = banner;
    }
    return click(target, part);
}

bool DesktopBanners::clickLatest(Part part, const std::optional<std::string>& title) {
    std::optional<Banner> target;
    {
        std::lock_guard lock(mutex_);
        for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
            // The search runs from the newest banner. With a title, it finds the newest banner
            // with exactly that title.
            if (title && it->title != *title) continue;
            target = *it;
            break;
        }
    }
    return click(target, part);
}

bool DesktopBanners::click(const std::optional<Banner>& target, Part part) {
    auto& trace = Trace::shared();
    if (!target) {
        trace.emit("banner", "no banner to click");
        return false;
    }
    // A refused action-button click leaves the banner in place and does not call the handler.
    if (part == Part::actionButton && !target->actionButtonTitle) {
        trace.emit("banner", "\"" + target->title + "\" has no action button");
        return false;
    }
    std::shared_ptr<const ClickHandler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
        // The banner is removed under the same lock that copies the handler, even when no handler
        // is set. The click therefore dismisses it while still returning false.
        std::erase_if(banners_, [&](auto& shown) { return shown.identifier == target->identifier; });
    }
    trace.emit("banner", "clicked " + partName(part, *target) + " \"" + target->title + "\"");
    if (!handler) return false;
    (*handler)(*target, part);
    return true;
}

}  // namespace platform
