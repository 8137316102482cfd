#pragma once
// The system's text input sources as key display needs them: the current ASCII-capable keyboard
// layout and the keyboard type. This system has no layout switching of its own: the current
// layout is the built-in U.S. layout unless a test replaces it (with none, to model a system
// without an ASCII-capable layout, or with a layout that has no Unicode data). Any thread.
#include "platform/carbon/InputSource.h"

#include <cstdint>
#include <memory>

namespace platform {

class TextInputSources {
public:
    // Null when there is no ASCII-capable keyboard layout.
    static std::shared_ptr<InputSource> currentAsciiCapableKeyboardLayout();
    // The hardware keyboard type a translation is made for (an ANSI keyboard).
    static std::uint32_t keyboardType();

    // For tests: replaces the current layout (null = none) until restoreDefault().
    static void setCurrentAsciiCapableKeyboardLayout(std::shared_ptr<InputSource> source);
    static void restoreDefault();
};

} // namespace platform
