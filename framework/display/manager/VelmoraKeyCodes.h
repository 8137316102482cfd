#pragma once
// The code points key events report for the keys that drive a slide show.
#include <cstdint>

namespace velmora {

struct VelmoraKeyCodes {
    VelmoraKeyCodes() = delete;

    static constexpr char32_t Escape = 0x1B;
    static constexpr char32_t LeftArrow = 0xF702;
    static constexpr char32_t RightArrow = 0xF703;
    static constexpr char32_t PageDown = 0xF72D;
    static constexpr char32_t PageUp = 0xF72C;
};

} // namespace velmora
