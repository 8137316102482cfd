#pragma once
// Conversions between the two encodings of the modifier keys: Carbon flags (command 0x100,
// option 0x800, control 0x1000, shift 0x200) and event modifier flags (command 0x100000, option
// 0x80000, control 0x40000, shift 0x20000). Only these four modifiers count; every other bit of
// either encoding is ignored. Wherever modifiers are listed, the order is command, option,
// control, shift. No state; any thread.
#include "platform/appkit/Event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class KeyTransformer {
public:
    KeyTransformer() = delete;

    static constexpr std::int64_t carbonCommand = 0x100;
    static constexpr std::int64_t carbonShift = 0x200;
    static constexpr std::int64_t carbonOption = 0x800;
    static constexpr std::int64_t carbonControl = 0x1000;
    // Marks a combination of one of F1-F20; it shares its value with the event function-key flag.
    static constexpr std::int64_t functionKeyFlag = 0x800000;

    static std::int64_t carbonFlags(platform::EventModifierFlags cocoaFlags);
    static platform::EventModifierFlags cocoaFlags(std::int64_t carbonFlags);

    // At least one of the four modifiers is present.
    static bool supportedCarbonFlags(std::int64_t carbonFlags);
    static bool supportedCocoaFlags(platform::EventModifierFlags cocoaFlags);
    // Exactly one of the four modifiers is present.
    static bool singleCarbonFlags(std::int64_t carbonFlags);
    static bool singleCocoaFlags(platform::EventModifierFlags cocoaFlags);

    // True exactly for the key codes of F1-F20.
    static bool containsFunctionKey(std::int64_t keyCode);

    // The glyphs of the modifiers present ("⌘", "⌥", "⌃", "⇧"), in that order.
    static std::vector<std::string> modifiersToString(std::int64_t carbonFlags);
    static std::vector<std::string> modifiersToString(platform::EventModifierFlags cocoaFlags);
};

} // namespace velmora
