/*
 * Builds the key and mouse events the desktop delivers and names them for the trace. key() strips
 * modifier prefixes from a name, then looks the rest up in namedKeys or, for one character, in the
 * US layout table, and fills the key code, flags and both character fields. description() maps a
 * key back to its spoken name through the same namedKeys rows, so both directions follow that one
 * table. The UTF-8 helpers encode and decode the character fields.
 */
#include "platform/desktop/InputEvent.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace platform {
namespace {

// One row of the named-key table: the name key() accepts, the character put in both character
// fields, the virtual key code and the flags the key itself carries.
struct NamedKey {
    std::string_view name;
    char32_t character;
    std::uint16_t keyCode;
    std::uint64_t flags;
    std::string_view spoken;  // how the trace names it
};

// Arrow keys carry both the function-key and numeric-pad flags; page keys carry only the
// function-key flag.
constexpr std::uint64_t arrowFlags = InputEvent::functionKey | InputEvent::numericPadKey;

constexpr std::array<NamedKey, 11> namedKeys{{
    {"right", InputEvent::rightArrowCharacter, InputEvent::rightArrowKeyCode, arrowFlags, "right arrow"},
    {"left", InputEvent::leftArrowCharacter, InputEvent::leftArrowKeyCode, arrowFlags, "left arrow"},
    {"up", InputEvent::upArrowCharacter, InputEvent::upArrowKeyCode, arrowFlags, "up arrow"},
    {"down", InputEvent::downArrowCharacter, InputEvent::downArrowKeyCode, arrowFlags, "down arrow"},
    {"pageUp", InputEvent::pageUpCharacter, InputEvent::pageUpKeyCode, InputEvent::functionKey, "page up"},
    {"pageDown", InputEvent::pageDownCharacter, InputEvent::pageDownKeyCode, InputEvent::functionKey, "page down"},
    {"escape", InputEvent::escapeCharacter, InputEvent::escapeKeyCode, 0, "escape"},
    {"space", U' ', InputEvent::spaceKeyCode, 0, "space"},
    {"return", U'\r', InputEvent::returnKeyCode, 0, "return"},
    {"tab", U'\t', InputEvent::tabKeyCode, 0, "tab"},
    {"delete", 0x7F, InputEvent::deleteKeyCode, 0, "delete"},
}};

// Virtual key codes of the US layout, by unshifted character.
std::optional<std::uint16_t> usKeyCode(char c) {
    // A character's position in this string is its key code; '?' fills positions with no character
    // here and is never matched, so looking up '?' itself gives none.
    static constexpr std::string_view letters = "asdfhgzxcv?bqweryt123465=97-80]ou[ip?lj'k;\\,/nm.";
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (letters[i] == c && c != '?') return static_cast<std::uint16_t>(i);
    // The backtick's code lies past the end of the string, so it is checked on its own.
    if (c == '`') return 50;
    return std::nullopt;
}

// The character a shifted key of the US layout gives.
char shifted(char c) {
    static constexpr std::string_view plain = "1234567890-=[]\\;',./`";
    static constexpr std::string_view upper = "!@#$%^&*()_+{}|:\"<>?~";
    // Letters become upper case; each digit or punctuation character in plain maps by position to
    // the one in upper, e.g. '1' to '!'; anything else comes back unchanged.
    if (std::isalpha(static_cast<unsigned char>(c))) return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto at = plain.find(c);
    return at == std::string_view::npos ? c : upper[at];
}

// Modifiers are always written in the order control, option, shift, command, whatever order the
// key name used; the function-key and numeric-pad flags are never named.
std::string modifierPrefix(std::uint64_t flags) {
    std::string text;
    if (flags & InputEvent::controlKey) text += "control+";
    if (flags & InputEvent::optionKey) text += "option+";
    if (flags & InputEvent::shiftKey) text += "shift+";
    if (flags & InputEvent::commandKey) text += "command+";
    return text;
}

// Decodes the first UTF-8 sequence: "é" (C3 A9) has a lead byte of at least 0xC0, so its length is
// 2; the lead keeps its low 5 bits (0x03) and the continuation byte adds 6 more, giving (0x03 <<
// 6) | 0x29 = 0xE9. A continuation byte as lead, a text too short or a bad continuation byte gives
// none.
std::optional<char32_t> firstCodePoint(const std::string& text) {
    if (text.empty()) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return lead;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() < length) return std::nullopt;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return value;
}

}  // namespace

// Picks the byte count by range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four; e.g. U+F703 becomes EF 9C 83.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::optional<char32_t> InputEvent::keyCharacter() const {
    if (!isKey()) return std::nullopt;
    return firstCodePoint(charactersIgnoringModifiers);
}

std::optional<InputEvent> InputEvent::key(std::string_view name, Type type) {
    // Only key types are accepted; a mouse type gives none.
    if (type != Type::keyDown && type != Type::keyUp) return std::nullopt;
    std::uint64_t modifiers = 0;
    // "shift+right": every part before the last '+' is a modifier ("+" alone is the key).
    while (name.size() > 1) {
        auto plus = name.find('+');
        if (plus == std::string_view::npos || plus == 0) break;
        std::string_view modifier = name.substr(0, plus);
        if (modifier == "shift") modifiers |= shiftKey;
        else if (modifier == "control" || modifier == "ctrl") modifiers |= controlKey;
        else if (modifier == "option" || modifier == "alt") modifiers |= optionKey;
        else if (modifier == "command" || modifier == "cmd") modifiers |= commandKey;
        else return std::nullopt;
        name.remove_prefix(plus + 1);
    }
    InputEvent event;
    event.type = type;
    for (const auto& named : namedKeys) {
        // A named key puts its table character unchanged into both fields, even with shift, and
        // adds the table's own flags to the modifiers.
        if (named.name != name) continue;
        event.keyCode = named.keyCode;
        event.modifierFlags = modifiers | named.flags;
        event.characters = event.charactersIgnoringModifiers = utf8(named.character);
        return event;
    }
    if (name.size() != 1) return std::nullopt;
    // One character is looked up in lower case, and an upper-case letter adds shiftKey: "A" gives
    // charactersIgnoringModifiers "a" and characters "A", while "shift+1" gives "1" and "!".
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    auto code = usKeyCode(c);
    if (!code) return std::nullopt;
    if (std::isupper(static_cast<unsigned char>(name[0]))) modifiers |= shiftKey;
    event.keyCode = *code;
    event.modifierFlags = modifiers;
    event.charactersIgnoringModifiers = std::string(1, c);
    event.characters = std::string(1, (modifiers & shiftKey) ? shifted(c) : c);
    return event;
}

InputEvent InputEvent::mouseDown(Type type, Point location, std::uint32_t windowNumber) {
    InputEvent event;
    // Any type other than rightMouseDown, key types included, becomes a left click.
    event.type = type == Type::rightMouseDown ? Type::rightMouseDown : Type::leftMouseDown;
    event.location = location;
    event.windowNumber = windowNumber;
    return event;
}

std::string InputEvent::description() const {
    if (isMouse()) {
        char text[96];
        std::snprintf(text, sizeof text, "%s click at (%g, %g)", type == Type::rightMouseDown ? "right" : "left",
                      location.x, location.y);
        return text;
    }
    std::string text = modifierPrefix(modifierFlags);
    bool named = false;
    for (const auto& key : namedKeys) {
        // A key counts as named only when both its key code and its unmodified character match a
        // row, so "shift+right" reads "shift+right arrow" and other keys read as key 'x'.
        if (key.keyCode == keyCode && utf8(key.character) == charactersIgnoringModifiers) {
            text += key.spoken;
            named = true;
            break;
        }
    }
    if (!named) text += "key '" + charactersIgnoringModifiers + "'";
    // Key-up events get " up" appended.
    if (type == Type::keyUp) text += " up";
    return text;
}

}  // namespace platform
