#include "platform/foundation/Coder.h"

namespace platform {

std::int64_t Coder::decodeInteger(const std::string& key) const {
    const Value* value = values_.find(key);
    return value ? value->intValue().value_or(0) : 0;
}

bool Coder::decodeBool(const std::string& key) const {
    const Value* value = values_.find(key);
    return value ? value->boolValue().value_or(false) : false;
}

} // namespace platform
