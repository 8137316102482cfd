#pragma once
// The display text of a key: a fixed text for the function, editing, arrow and whitespace keys,
// otherwise what the key produces in the user's current ASCII-capable keyboard layout, upper-cased
// ("" when there is no such layout, it has no Unicode data, or the translation fails). No state;
// every instance behaves like the shared one. Call from the main thread (the keyboard layout is
// read there).
#include "platform/appkit/Event.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class KeyCodeTransformer {
public:
    KeyCodeTransformer() = default;

    // Made on first use, in a thread-safe way.
    static KeyCodeTransformer& shared();

    // The fixed text of a key code, or none when the keyboard layout decides it.
    static std::optional<std::string> specialKeyText(std::int64_t keyCode);

    // The modifiers never change a fixed text; for other keys they are handed to the layout as
    // they are.
    std::string transformValue(std::int64_t keyCode, std::int64_t carbonModifiers) const;
    std::string transformValue(std::int64_t keyCode, platform::EventModifierFlags cocoaModifiers) const;
};

} // namespace velmora
