/*
 * Translates between the two modifier encodings with a single four-row table. Each row pairs a
 * Carbon bit, its event bit and its glyph, so the conversions, counts and glyph lists all follow
 * the table's order. Every function skips bits that are not in the table.
 */
#include "framework/interface/keys/KeyTransformer.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

using platform::Event;
using platform::EventModifierFlags;

// One modifier key in both encodings, plus the glyph that shows it.
struct Modifier {
    std::int64_t carbon;
    EventModifierFlags cocoa;
    const char* glyph;
};

// The listing order.
constexpr std::array<Modifier, 4> modifiers{{
    {KeyTransformer::carbonCommand, Event::commandModifier, "\u2318"},
    {KeyTransformer::carbonOption, Event::optionModifier, "\u2325"},
    {KeyTransformer::carbonControl, Event::controlModifier, "\u2303"},
    {KeyTransformer::carbonShift, Event::shiftModifier, "\u21E7"},
}};

// The same codes the F1 to F20 rows of the special-key table use.
constexpr std::array<std::int64_t, 20> functionKeyCodes{122, 120, 99,  118, 96,  97,  98,  100, 101, 109,
                                                        103, 111, 105, 107, 113, 106, 64,  79,  80,  90};

// Counts distinct modifiers, not set bits: 0x300 (command and shift) gives 2, while 0x800000 gives
// 0.
int countCarbon(std::int64_t flags) {
    int count = 0;
    for (const Modifier& m : modifiers) count += (flags & m.carbon) != 0;
    return count;
}

} // namespace

// For example, command plus shift event flags (0x120000) give 0x300.
std::int64_t KeyTransformer::carbonFlags(EventModifierFlags cocoaFlags) {
    std::int64_t result = 0;
    for (const Modifier& m : modifiers) {
        if (cocoaFlags & m.cocoa) result |= m.carbon;
    }
    return result;
}

EventModifierFlags KeyTransformer::cocoaFlags(std::int64_t carbonFlags) {
    EventModifierFlags result = 0;
    for (const Modifier& m : modifiers) {
        if (carbonFlags & m.carbon) result |= m.cocoa;
    }
    return result;
}

bool KeyTransformer::supportedCarbonFlags(std::int64_t flags) { return countCarbon(flags) > 0; }

bool KeyTransformer::supportedCocoaFlags(EventModifierFlags flags) { return carbonFlags(flags) != 0; }

bool KeyTransformer::singleCarbonFlags(std::int64_t flags) { return countCarbon(flags) == 1; }

// Going through `carbonFlags` first drops every event bit outside the four modifiers before
// counting.
bool KeyTransformer::singleCocoaFlags(EventModifierFlags flags) {
    return countCarbon(carbonFlags(flags)) == 1;
}

bool KeyTransformer::containsFunctionKey(std::int64_t keyCode) {
    return std::find(functionKeyCodes.begin(), functionKeyCodes.end(), keyCode) != functionKeyCodes.end();
}

// For example, 0x1900 (command, option, control) gives "⌘", "⌥", "⌃", in the table's order
// whatever the bit values.
std::vector<std::string> KeyTransformer::modifiersToString(std::int64_t flags) {
    std::vector<std::string> glyphs;
    for (const Modifier& m : modifiers) {
        if (flags & m.carbon) glyphs.emplace_back(m.glyph);
    }
    return glyphs;
}

std::vector<std::string> KeyTransformer::modifiersToString(EventModifierFlags flags) {
    return modifiersToString(carbonFlags(flags));
}

} // namespace velmora
