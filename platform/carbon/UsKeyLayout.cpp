/*
 * Builds the fixed U.S. key table once and hands out shared pointers to it. Three helpers make the
 * entries. letter puts the capital under both shift and caps lock. symbol keeps the unshifted
 * character under caps lock. same puts one character on all three layers. usKeys lists every entry
 * by key code, and usKeyLayout builds the layout from that list in a function-local static on its
 * first call; C++ makes that initialization thread-safe.
 */
#include "platform/carbon/UsKeyLayout.h"

#include <vector>

namespace platform {

namespace {

using Key = UnicodeKeyLayout::Key;

Key letter(std::uint16_t keyCode, char16_t lower) {
    // The capital comes from the letter's offset in the ASCII range. For example, 'q' (0x71) minus
    // 'a' (0x61) plus 'A' (0x41) gives 'Q' (0x51). This holds only for 'a' to 'z', which is all
    // usKeys passes.
    const std::u16string upper(1, static_cast<char16_t>(lower - u'a' + u'A'));
    return {keyCode, std::u16string(1, lower), upper, upper};
}

// Caps lock leaves everything but letters alone.
Key symbol(std::uint16_t keyCode, char16_t base, char16_t shift) {
    return {keyCode, std::u16string(1, base), std::u16string(1, shift), std::u16string(1, base)};
}

// same is symbol with both characters equal, so the caps-lock layer carries that character too.
Key same(std::uint16_t keyCode, char16_t character) { return symbol(keyCode, character, character); }

std::vector<Key> usKeys() {
    // Every function key below maps to this one character on all layers. translate therefore
    // returns the same characters for each of them, and only the key code tells them apart.
    constexpr char16_t functionKey = 0x10;
    // The list order does not matter, because add places each entry by its key code. Codes that do
    // not appear, such as 52 or 54, stay unmapped, and translate returns nothing for them.
    return {
        letter(0, u'a'), letter(1, u's'), letter(2, u'd'), letter(3, u'f'), letter(4, u'h'),
        letter(5, u'g'), letter(6, u'z'), letter(7, u'x'), letter(8, u'c'), letter(9, u'v'),
        symbol(10, u'\u00A7', u'\u00B1'), letter(11, u'b'), letter(12, u'q'), letter(13, u'w'),
        letter(14, u'e'), letter(15, u'r'), letter(16, u'y'), letter(17, u't'),
        symbol(18, u'1', u'!'), symbol(19, u'2', u'@'), symbol(20, u'3', u'#'), symbol(21, u'4', u'$'),
        symbol(22, u'6', u'^'), symbol(23, u'5', u'%'), symbol(24, u'=', u'+'), symbol(25, u'9', u'('),
        symbol(26, u'7', u'&'), symbol(27, u'-', u'_'), symbol(28, u'8', u'*'), symbol(29, u'0', u')'),
        symbol(30, u']', u'}'), letter(31, u'o'), letter(32, u'u'), symbol(33, u'[', u'{'),
        letter(34, u'i'), letter(35, u'p'), same(36, u'\r'), letter(37, u'l'), letter(38, u'j'),
        symbol(39, u'\'', u'"'), letter(40, u'k'), symbol(41, u';', u':'), symbol(42, u'\\', u'|'),
        symbol(43, u',', u'<'), symbol(44, u'/', u'?'), letter(45, u'n'), letter(46, u'm'),
        symbol(47, u'.', u'>'), same(48, u'\t'), same(49, u' '), symbol(50, u'`', u'~'),
        same(51, 0x08), same(53, 0x1B),
        // Keypad.
        same(65, u'.'), same(67, u'*'), same(69, u'+'), same(71, 0x1B), same(75, u'/'), same(76, 0x03),
        same(78, u'-'), same(81, u'='), same(82, u'0'), same(83, u'1'), same(84, u'2'), same(85, u'3'),
        same(86, u'4'), same(87, u'5'), same(88, u'6'), same(89, u'7'), same(91, u'8'), same(92, u'9'),
        // F1-F20 all produce the function-key character.
        same(122, functionKey), same(120, functionKey), same(99, functionKey), same(118, functionKey),
        same(96, functionKey), same(97, functionKey), same(98, functionKey), same(100, functionKey),
        same(101, functionKey), same(109, functionKey), same(103, functionKey), same(111, functionKey),
        same(105, functionKey), same(107, functionKey), same(113, functionKey), same(106, functionKey),
        same(64, functionKey), same(79, functionKey), same(80, functionKey), same(90, functionKey),
        // Editing and arrow keys.
        same(114, 0x05), same(115, 0x01), same(116, 0x0B), same(117, 0x7F), same(119, 0x04),
        same(121, 0x0C), same(123, 0x1C), same(124, 0x1D), same(125, 0x1F), same(126, 0x1E),
    };
}

} // namespace

std::shared_ptr<const UnicodeKeyLayout> usKeyLayout() {
    // The static is built once even when several threads call at the same time. Every caller
    // shares the same const layout, and returning it only copies the shared pointer.
    static const auto layout = std::make_shared<const UnicodeKeyLayout>(usKeys());
    return layout;
}

} // namespace platform
