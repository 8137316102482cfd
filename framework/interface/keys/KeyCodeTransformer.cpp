#include "framework/interface/keys/KeyCodeTransformer.h"

#include "framework/interface/keys/KeyTransformer.h"
#include "platform/carbon/TextInputSources.h"
#include "platform/foundation/UnicodeText.h"

#include <array>
#include <limits>

namespace velmora {

namespace {

struct SpecialKey {
    std::int64_t keyCode;
    const char* text;
};

constexpr std::array<SpecialKey, 36> specialKeys{{
    {122, "F1"},  {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},
    {97, "F6"},   {98, "F7"},   {100, "F8"},  {101, "F9"},  {109, "F10"},
    {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
    {106, "F16"}, {64, "F17"},  {79, "F18"},  {80, "F19"},  {90, "F20"},
    {49, "Space"},
    {51, "\u232B"},  // delete (backward)
    {117, "\u2326"}, // forward delete
    {123, "\u2190"}, // left arrow
    {124, "\u2192"}, // right arrow
    {126, "\u2191"}, // up arrow
    {125, "\u2193"}, // down arrow
    {119, "\u2198"}, // end
    {115, "\u2196"}, // home
    {53, "\u238B"},  // escape
    {121, "\u21DF"}, // page down
    {116, "\u21DE"}, // page up
    {36, "\u21A9"},  // return
    {76, "\u2305"},  // keypad enter
    {48, "\u21E5"},  // tab
    {114, "?\u20DD"}, // help
}};

// Room the translation gets, in UTF-16 units.
constexpr std::size_t maxTranslatedLength = 256;

} // namespace

KeyCodeTransformer& KeyCodeTransformer::shared() {
    static KeyCodeTransformer transformer;
    return transformer;
}

std::optional<std::string> KeyCodeTransformer::specialKeyText(std::int64_t keyCode) {
    for (const SpecialKey& key : specialKeys) {
        if (key.keyCode == keyCode) return std::string(key.text);
    }
    return std::nullopt;
}

std::string KeyCodeTransformer::transformValue(std::int64_t keyCode, std::int64_t carbonModifiers) const {
    if (auto text = specialKeyText(keyCode)) return *std::move(text);

    // Values the layout cannot be asked about show nothing rather than a neighbouring key.
    if (keyCode < 0 || keyCode > std::numeric_limits<std::uint16_t>::max()) return {};
    if (carbonModifiers < 0 || carbonModifiers > std::numeric_limits<std::uint32_t>::max()) return {};

    const auto source = platform::TextInputSources::currentAsciiCapableKeyboardLayout();
    if (!source) return {};
    const auto& layout = source->unicodeKeyLayoutData();
    if (!layout) return {};

    std::uint32_t deadKeyState = 0;
    const platform::KeyTranslation translation = layout->translate(
        static_cast<std::uint16_t>(keyCode), static_cast<std::uint16_t>(platform::KeyAction::display),
        static_cast<std::uint32_t>(carbonModifiers), platform::TextInputSources::keyboardType(), 0,
        deadKeyState, maxTranslatedLength);
    if (translation.status != platform::noErr) return {};
    // Upper case without a locale's special rules, as the platform's uppercase text is.
    return platform::unicode::uppercased(translation.characters);
}

std::string KeyCodeTransformer::transformValue(std::int64_t keyCode,
                                               platform::EventModifierFlags cocoaModifiers) const {
    return transformValue(keyCode, KeyTransformer::carbonFlags(cocoaModifiers));
}

} // namespace velmora
