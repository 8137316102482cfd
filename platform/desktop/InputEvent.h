#pragma once
// A key press or mouse click as the desktop delivers it to an application. Type values and
// modifier flags are the platform's own (left mouse down 1, right mouse down 3, key down 10, key
// up 11); function keys report Unicode code points in the U+F700 range, Escape U+001B. appkit
// turns this into its Event. A plain value; any thread.
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct InputEvent {
    enum class Type : int { leftMouseDown = 1, rightMouseDown = 3, keyDown = 10, keyUp = 11 };

    // Modifier flags.
    static constexpr std::uint64_t capsLockKey = 1ull << 16;
    static constexpr std::uint64_t shiftKey = 1ull << 17;
    static constexpr std::uint64_t controlKey = 1ull << 18;
    static constexpr std::uint64_t optionKey = 1ull << 19;
    static constexpr std::uint64_t commandKey = 1ull << 20;
    static constexpr std::uint64_t numericPadKey = 1ull << 21;
    static constexpr std::uint64_t functionKey = 1ull << 23;

    // Function-key code points (UTF-8 encoded in the character fields).
    static constexpr char32_t upArrowCharacter = 0xF700;
    static constexpr char32_t downArrowCharacter = 0xF701;
    static constexpr char32_t leftArrowCharacter = 0xF702;
    static constexpr char32_t rightArrowCharacter = 0xF703;
    static constexpr char32_t pageUpCharacter = 0xF72C;
    static constexpr char32_t pageDownCharacter = 0xF72D;
    static constexpr char32_t escapeCharacter = 0x1B;

    // Virtual key codes of the US layout for the keys the desktop names.
    static constexpr std::uint16_t returnKeyCode = 36;
    static constexpr std::uint16_t tabKeyCode = 48;
    static constexpr std::uint16_t spaceKeyCode = 49;
    static constexpr std::uint16_t deleteKeyCode = 51;
    static constexpr std::uint16_t escapeKeyCode = 53;
    static constexpr std::uint16_t pageUpKeyCode = 116;
    static constexpr std::uint16_t pageDownKeyCode = 121;
    static constexpr std::uint16_t leftArrowKeyCode = 123;
    static constexpr std::uint16_t rightArrowKeyCode = 124;
    static constexpr std::uint16_t downArrowKeyCode = 125;
    static constexpr std::uint16_t upArrowKeyCode = 126;

    Type type = Type::keyDown;
    std::string characters;                    // key events only, UTF-8, modifiers applied
    std::string charactersIgnoringModifiers;   // key events only, UTF-8
    std::uint16_t keyCode = 0;                 // key events only
    std::uint64_t modifierFlags = 0;
    Point location;                            // mouse events: global display space (y down)
    std::uint32_t windowNumber = 0;            // the window the event goes to; 0 for none
    bool isRepeat = false;

    bool isKey() const { return type == Type::keyDown || type == Type::keyUp; }
    bool isMouse() const { return !isKey(); }
    // The first code point of charactersIgnoringModifiers; none for mouse events or empty text.
    std::optional<char32_t> keyCharacter() const;

    // A key event for a key name: "right", "left", "up", "down", "pageUp", "pageDown", "escape",
    // "space", "return", "tab", "delete", or one letter/digit/punctuation character of the US
    // layout. Modifier names may prefix it: "shift+right", "command+q". None for unknown names.
    static std::optional<InputEvent> key(std::string_view name, Type type = Type::keyDown);
    static InputEvent mouseDown(Type type, Point location, std::uint32_t windowNumber = 0);

    // How the trace names it: "right arrow", "shift+right arrow", "key 'a'", "left click at (10, 20)".
    std::string description() const;

    bool operator==(const InputEvent&) const = default;
};

// UTF-8 text of one code point.
std::string utf8(char32_t codePoint);

} // namespace platform
