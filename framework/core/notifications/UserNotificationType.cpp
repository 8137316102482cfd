/*
 * Converts between the type enum and the integer kept under userNotificationTypeKey in a
 * notification's user information, and rejects every value but 1 and 2.
 */
#include "framework/core/notifications/UserNotificationType.h"

namespace velmora {

std::optional<UserNotificationType> makeUserNotificationType(std::int64_t rawValue) {
    switch (rawValue) {
    case 1: return UserNotificationType::helperEnabled;
    case 2: return UserNotificationType::helperDisabled;
    default: return std::nullopt;
    }
}

std::optional<UserNotificationType> userNotificationType(const platform::UserNotification& notification) {
    const auto& userInfo = notification.userInfo();
    if (!userInfo) return std::nullopt;
    const auto* entry = userInfo->find(userNotificationTypeKey);
    if (!entry) return std::nullopt;
    auto raw = entry->intValue();
    // A non-integer entry gives no number and so no type. An integer such as 3 passes this check
    // and is then rejected by makeUserNotificationType.
    if (!raw) return std::nullopt;
    return makeUserNotificationType(*raw);
}

void setUserNotificationType(platform::UserNotification& notification, std::optional<UserNotificationType> type) {
    // Edits a copy of the existing user information, or of an empty one, and writes it back, so
    // other entries survive. For example, helperDisabled stores 2.
    platform::Dictionary userInfo = notification.userInfo().value_or(platform::Dictionary{});
    if (type)
        userInfo.set(userNotificationTypeKey, static_cast<long long>(*type));
    else
        userInfo.erase(userNotificationTypeKey);
    notification.setUserInfo(std::move(userInfo));
}

} // namespace velmora
