#pragma once
// The vocabulary of key translation through a keyboard layout's Unicode data: what the key did,
// the status codes, and what a translation yields. Values only; any thread.
#include <cstdint>
#include <string>

namespace platform {

using OSStatus = std::int32_t;

constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus outputBufferTooSmallErr = -25340;

// What happened to the key; display asks for the text a key shows on its cap (dead keys give
// their own character instead of waiting for the next key).
enum class KeyAction : std::uint16_t { down = 0, up = 1, autoKey = 2, display = 3 };

// Option bit: translate dead keys as ordinary keys.
constexpr std::uint32_t keyTranslateNoDeadKeysMask = 1u << 0;

struct KeyTranslation {
    OSStatus status = noErr;
    std::u16string characters; // UTF-16, empty unless status is noErr
};

} // namespace platform
