/*
 * Builds a table indexed by virtual key code and answers translations from it. Both constructors
 * pass each key through add, which grows the vector until the key code is a valid index; a later
 * entry with the same code replaces an earlier one. translate clears the dead-key state, then
 * rejects or ignores bad actions, releases and unmapped codes, and picks one of three layers from
 * the low modifier byte.
 */
#include "platform/carbon/UnicodeKeyLayout.h"

namespace platform {

namespace {
constexpr std::uint32_t shiftStateMask = 0x02 | 0x20;
constexpr std::uint32_t capsLockStateMask = 0x04;
} // namespace

UnicodeKeyLayout::UnicodeKeyLayout(std::initializer_list<Key> keys) {
    for (const Key& key : keys) add(key);
}

UnicodeKeyLayout::UnicodeKeyLayout(const std::vector<Key>& keys) {
    for (const Key& key : keys) add(key);
}

void UnicodeKeyLayout::add(const Key& key) {
    // Resizing to keyCode + 1 fills any gap with default Layers whose mapped is false, so
    // translate can tell them apart from mapped keys with empty strings. For example, adding only
    // code 5 to an empty table gives size 6, with codes 0 to 4 unmapped.
    if (key.keyCode >= keys_.size()) keys_.resize(std::size_t{key.keyCode} + 1);
    keys_[key.keyCode] = Layers{true, key.base, key.shift, key.capsLock};
}

KeyTranslation UnicodeKeyLayout::translate(std::uint16_t keyCode, std::uint16_t keyAction,
                                           std::uint32_t modifierKeyState, std::uint32_t /*keyboardType*/,
                                           std::uint32_t /*options*/, std::uint32_t& deadKeyState,
                                           std::size_t maxLength) const {
    deadKeyState = 0;
    // Any action value above KeyAction::display is paramErr, and the dead-key state is already 0
    // by then.
    if (keyAction > static_cast<std::uint16_t>(KeyAction::display)) return {paramErr, {}};
    if (keyAction == static_cast<std::uint16_t>(KeyAction::up)) return {};
    if (keyCode >= keys_.size() || !keys_[keyCode].mapped) return {};

    const Layers& layers = keys_[keyCode];
    // Only the low eight bits are tested, and shift is checked before caps lock. So a state of
    // 0x06 (shift and caps lock) picks the shift layer.
    const std::uint32_t state = modifierKeyState & 0xFF;
    const std::u16string& characters = (state & shiftStateMask)      ? layers.shift
                                       : (state & capsLockStateMask) ? layers.capsLock
                                                                     : layers.base;
    // The length is counted in UTF-16 code units, not in characters.
    if (characters.size() > maxLength) return {outputBufferTooSmallErr, {}};
    return {noErr, characters};
}

} // namespace platform
