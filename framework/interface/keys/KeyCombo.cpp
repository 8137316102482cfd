/*
 * Validates and builds key combinations and turns them to and from archive values. Factories
 * taking event flags first convert them with `KeyTransformer::carbonFlags`, so only the four
 * modifiers survive. The private constructor is reached only through the factories, the archive
 * constructor and copies.
 */
#include "framework/interface/keys/KeyCombo.h"

#include "framework/interface/keys/KeyCodeTransformer.h"
#include "framework/interface/keys/KeyTransformer.h"

namespace velmora {

std::optional<KeyCombo> KeyCombo::withCarbonModifiers(std::int64_t keyCode, std::int64_t carbonModifiers) {
    // Flags with no modifier at all pass here, unlike in `withCocoaModifiers`.
    if (keyCode < 0 || carbonModifiers < 0) return std::nullopt;
    // ORed, not added: flags that already carry the bit must not carry into the next one.
    const std::int64_t modifiers =
        KeyTransformer::containsFunctionKey(keyCode) ? carbonModifiers | KeyTransformer::functionKeyFlag
                                                     : carbonModifiers;
    // A plain combination always has `doubledModifiers_` false.
    return KeyCombo(keyCode, modifiers, false);
}

std::optional<KeyCombo> KeyCombo::withCocoaModifiers(std::int64_t keyCode,
                                                     platform::EventModifierFlags cocoaModifiers) {
    const std::int64_t carbonModifiers = KeyTransformer::carbonFlags(cocoaModifiers);
    // A zero result means none of the four modifiers was set, e.g. shift-less caps lock alone.
    if (keyCode < 0 || carbonModifiers == 0) return std::nullopt;
    return withCarbonModifiers(keyCode, carbonModifiers);
}

std::optional<KeyCombo> KeyCombo::withDoubledCarbonModifiers(std::int64_t carbonModifiers) {
    if (!KeyTransformer::singleCarbonFlags(carbonModifiers)) return std::nullopt;
    // Key code 0 is a placeholder here; `characters()` never reads it for a doubled combination.
    return KeyCombo(0, carbonModifiers, true);
}

std::optional<KeyCombo> KeyCombo::withDoubledCocoaModifiers(platform::EventModifierFlags cocoaModifiers) {
    if (!KeyTransformer::singleCocoaFlags(cocoaModifiers)) return std::nullopt;
    return KeyCombo(0, KeyTransformer::carbonFlags(cocoaModifiers), true);
}

// No factory check runs here, so negative or modifier-less values from an archive are kept.
KeyCombo::KeyCombo(const platform::Coder& coder)
    : keyCode_(coder.decodeInteger(keyCodeKey)), modifiers_(coder.decodeInteger(modifiersKey)),
      doubledModifiers_(coder.decodeBool(doubledModifiersKey)) {}

void KeyCombo::encode(platform::Coder& coder) const {
    coder.encodeInteger(keyCode_, keyCodeKey);
    coder.encodeInteger(modifiers_, modifiersKey);
    coder.encodeBool(doubledModifiers_, doubledModifiersKey);
}

std::string KeyCombo::characters() const {
    if (doubledModifiers_) return {};
    // The stored flags, including the function-key bit, go to the layout unchanged.
    return KeyCodeTransformer::shared().transformValue(keyCode_, modifiers_);
}

bool KeyCombo::isEqual(const platform::Object* other) const {
    // A null or non-KeyCombo object fails the cast and compares unequal.
    const auto* combo = dynamic_cast<const KeyCombo*>(other);
    return combo && *this == *combo;
}

bool KeyCombo::operator==(const KeyCombo& other) const {
    return keyCode_ == other.keyCode_ && modifiers_ == other.modifiers_ &&
           doubledModifiers_ == other.doubledModifiers_;
}

} // namespace velmora
