#pragma once
// Accepts a text of at least a minimum length, counted in user-perceived characters (grapheme
// clusters; white space counts, nothing is trimmed). Made in code only: interface files cannot
// make it. Main thread.
#include "platform/appkit/Formatter.h"

#include <cstdint>
#include <string>

namespace velmora {

class StringFormatter : public platform::Formatter {
public:
    StringFormatter(std::int64_t minimumLength, std::string errorMessage);

    const std::int64_t minimumLength;
    const std::string errorMessage;

    bool getObjectValue(platform::Value& object, const std::string& string,
                        std::optional<std::string>& errorDescription) const override;
    std::optional<std::string> string(const platform::Value& object) const override;

    // The number of grapheme clusters of a UTF-8 text (malformed bytes count as one each).
    static std::int64_t characterCount(const std::string& text);
};

} // namespace velmora
