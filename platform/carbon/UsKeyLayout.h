#pragma once
// The built-in U.S. keyboard layout (ANSI key codes): letters, digits and punctuation with their
// shift layer, the keypad, and the control characters of the editing, arrow and function keys.
// Made once, on first use, in a thread-safe way.
#include "platform/carbon/UnicodeKeyLayout.h"

#include <memory>

namespace platform {

std::shared_ptr<const UnicodeKeyLayout> usKeyLayout();

} // namespace platform
