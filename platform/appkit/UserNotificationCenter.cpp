/*
 * Keeps every delivered notification and turns the presented ones into desktop banners. deliver()
 * names and records each one, posts a banner unless it is suppressed, and sets the desktop's click
 * handler. Clicks are moved to the main queue and reach bannerClicked(), which finds the
 * notification by identifier, records how it was activated and tells the delegate.
 */
#include "platform/appkit/UserNotificationCenter.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/UserNotification.h"
#include "platform/appkit/UserNotificationCenterDelegate.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::defaultCenter() {
    // The pointer is allocated and never deleted, so the center survives even static destruction.
    static auto* center = new std::shared_ptr<UserNotificationCenter>(new UserNotificationCenter);
    return *center;
}

void UserNotificationCenter::deliver(const std::shared_ptr<UserNotification>& notification) {
    if (!notification) return;
    // Identifiers count up per center: the first unnamed notification gets "notification-1", the
    // next "notification-2".
    if (!notification->identifier()) notification->setIdentifier("notification-" + std::to_string(nextIdentifier_++));
    // Recorded even when no banner is shown.
    delivered_.push_back(notification);

    bool present = true;
    if (Application::shared()->isActive()) {
        auto delegate = delegate_.lock();
        // While the application is active, a banner appears only when a delegate exists and asks
        // for it; otherwise it always appears.
        present = delegate && delegate->shouldPresent(shared_from_this(), notification);
    }
    if (!present) return;
    notification->presented_ = true;
    // Set again on each presentation; the handler reaches the center through defaultCenter(), not
    // through this object.
    installClickHandler();
    Banner banner;
    banner.identifier = *notification->identifier();
    banner.title = notification->title();
    banner.subtitle = notification->subtitle();
    banner.informativeText = notification->informativeText();
    if (notification->hasActionButton()) banner.actionButtonTitle = notification->actionButtonTitle();
    banner.otherButtonTitle = notification->otherButtonTitle();
    Desktop::current()->banners().post(std::move(banner));
}

void UserNotificationCenter::installClickHandler() {
    Desktop::current()->banners().setClickHandler([](const Banner& banner, DesktopBanners::Part part) {
        UserNotificationActivationType activation = UserNotificationActivationType::none;
        switch (part) {
        case DesktopBanners::Part::banner: activation = UserNotificationActivationType::contentsClicked; break;
        case DesktopBanners::Part::actionButton: activation = UserNotificationActivationType::actionButtonClicked; break;
        case DesktopBanners::Part::otherButton: activation = UserNotificationActivationType::none; break;
        }
        const std::string identifier = banner.identifier;
        // Clicks come on the desktop's thread; the notifications belong to the main thread.
        DispatchQueue::main()->async([identifier, activation] {
            UserNotificationCenter::defaultCenter()->bannerClicked(identifier, activation);
        });
    });
}

void UserNotificationCenter::bannerClicked(const std::string& identifier, UserNotificationActivationType activation) {
    // The close button only dismisses the banner.
    if (activation == UserNotificationActivationType::none) return;
    std::shared_ptr<UserNotification> clicked;
    // Searched newest first, so when two notifications share an identifier the later one is
    // activated.
    for (auto it = delivered_.rbegin(); it != delivered_.rend() && !clicked; ++it)
        if ((*it)->identifier() == identifier) clicked = *it;
    if (!clicked) return;
    clicked->activationType_ = activation;
    if (auto delegate = delegate_.lock()) delegate->didActivate(shared_from_this(), clicked);
}

} // namespace platform
