#pragma once
// The kind of a user notification, kept in its user information under "velmoraType" so that a
// click can be told apart later.
#include "platform/appkit/UserNotification.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

enum class UserNotificationType : std::int64_t {
    helperEnabled = 1,
    helperDisabled = 2,
};

// The user-information key that carries the type.
inline constexpr const char* userNotificationTypeKey = "velmoraType";

// None for every value but 1 and 2.
std::optional<UserNotificationType> makeUserNotificationType(std::int64_t rawValue);

// The type a notification carries; none without user information, without the entry, or when the
// entry is not an integer 1 or 2.
std::optional<UserNotificationType> userNotificationType(const platform::UserNotification& notification);
// Stores the type (none removes the entry); other entries stay.
void setUserNotificationType(platform::UserNotification& notification, std::optional<UserNotificationType> type);

} // namespace velmora
