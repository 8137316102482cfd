/*
 * By default the delegate does nothing when its window closes.
 */
#include "platform/appkit/WindowDelegate.h"

namespace platform {

void WindowDelegate::windowWillClose(const Notification&) {}

} // namespace platform
