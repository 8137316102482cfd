#pragma once
// A keyed archive of one object's values: an object writes its values under text keys and is
// later rebuilt from them. Values keep the order in which they were written. Reading never fails:
// a missing key, or one that holds another kind of value, reads as 0 or false, as an archive read
// by an older or newer version of the object would. Not thread-safe; one owner at a time.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace platform {

class Coder {
public:
    Coder() = default;
    // Reads an archive written earlier (or made by hand).
    explicit Coder(Dictionary values) : values_(std::move(values)) {}

    void encodeInteger(std::int64_t value, const std::string& key) { values_.set(key, Value(value)); }
    void encodeBool(bool value, const std::string& key) { values_.set(key, Value(value)); }

    std::int64_t decodeInteger(const std::string& key) const;
    bool decodeBool(const std::string& key) const;
    bool containsValue(const std::string& key) const { return values_.contains(key); }

    // The archive's values in the order they were written.
    const Dictionary& values() const { return values_; }

private:
    Dictionary values_;
};

} // namespace platform
