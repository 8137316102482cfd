#pragma once
// The Unicode layout data of a keyboard layout: for each virtual key code the characters of its
// unmodified, shift and caps-lock layers. Immutable once built, so any thread may translate.
//
// The modifier key state of translate() is the high byte of the Carbon modifier flags (command
// 0x01, shift 0x02, caps lock 0x04, option 0x08, control 0x10, right shift 0x20, right option 0x40,
// right control 0x80); bits above that byte select nothing. Either shift picks the shift layer,
// caps lock alone the caps-lock layer; command, option and control have no layers of their own
// here, so they leave the layer unchanged. These tables hold no dead keys.
#include "platform/carbon/KeyTranslation.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class UnicodeKeyLayout {
public:
    struct Key {
        std::uint16_t keyCode = 0;
        std::u16string base;
        std::u16string shift;
        std::u16string capsLock;
    };

    explicit UnicodeKeyLayout(std::initializer_list<Key> keys);
    explicit UnicodeKeyLayout(const std::vector<Key>& keys);

    // The characters `keyCode` produces. A key code the layout does not map produces no
    // characters and no error; an unknown action is paramErr; more characters than `maxLength`
    // is outputBufferTooSmallErr. A key release produces nothing. `deadKeyState` is the state
    // left by the previous key and is 0 afterwards. The keyboard type does not change these
    // tables.
    KeyTranslation translate(std::uint16_t keyCode, std::uint16_t keyAction, std::uint32_t modifierKeyState,
                             std::uint32_t keyboardType, std::uint32_t options, std::uint32_t& deadKeyState,
                             std::size_t maxLength) const;

private:
    struct Layers {
        bool mapped = false;
        std::u16string base;
        std::u16string shift;
        std::u16string capsLock;
    };
    void add(const Key& key);

    std::vector<Layers> keys_; // indexed by key code
};

} // namespace platform
