#pragma once
// One keyboard shortcut: a key with Carbon modifier flags, or a double press of a single modifier
// key. Immutable; it can be written to and read from a keyed archive, compared and copied.
// Values only; `characters()` reads the keyboard layout and belongs on the main thread.
#include "platform/appkit/Event.h"
#include "platform/foundation/Coder.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class KeyCombo final : public platform::Object {
public:
    static constexpr const char* keyCodeKey = "keyCode";
    static constexpr const char* modifiersKey = "modifiers";
    static constexpr const char* doubledModifiersKey = "doubledModifiers";

    // None for a negative key code or negative flags. Flags without any modifier are accepted.
    // The function-key flag is set for F1-F20.
    static std::optional<KeyCombo> withCarbonModifiers(std::int64_t keyCode, std::int64_t carbonModifiers);
    // None for a negative key code or flags without any of the four modifiers.
    static std::optional<KeyCombo> withCocoaModifiers(std::int64_t keyCode,
                                                      platform::EventModifierFlags cocoaModifiers);
    // None unless exactly one modifier is present; the other bits are kept.
    static std::optional<KeyCombo> withDoubledCarbonModifiers(std::int64_t carbonModifiers);
    // None unless exactly one modifier is present; only the modifiers are kept.
    static std::optional<KeyCombo> withDoubledCocoaModifiers(platform::EventModifierFlags cocoaModifiers);

    // Reads the three values as they were archived, unchecked; a missing one reads as 0 or false.
    explicit KeyCombo(const platform::Coder& coder);
    void encode(platform::Coder& coder) const;

    std::int64_t keyCode() const { return keyCode_; }
    std::int64_t modifiers() const { return modifiers_; }
    bool doubledModifiers() const { return doubledModifiers_; }

    // The key's display text; "" for a doubled modifier.
    std::string characters() const;

    // The same three values, whatever they are, so a copy always exists and equals its original
    // (also for an archive's values that no factory would accept).
    KeyCombo copy() const { return *this; }

    // True exactly for another KeyCombo with the same three values.
    bool isEqual(const platform::Object* other) const;
    bool operator==(const KeyCombo& other) const;

private:
    KeyCombo(std::int64_t keyCode, std::int64_t modifiers, bool doubledModifiers)
        : keyCode_(keyCode), modifiers_(modifiers), doubledModifiers_(doubledModifiers) {}

    std::int64_t keyCode_;
    std::int64_t modifiers_;
    bool doubledModifiers_;
};

} // namespace velmora
