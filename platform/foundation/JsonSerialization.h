#pragma once
// JSON text from platform values and back, as the platform's JSON serialization offers it. A
// dictionary is written in its own key order (so a value built member by member keeps its
// declared order) unless the keys are to be sorted. Costs time linear in the size of the text.
// Any thread.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct JsonWritingOptions {
    bool prettyPrinted = false;          // two spaces per level, one member or element per line
    bool sortedKeys = false;             // keys in the byte order of their UTF-8 text
    bool replacingMalformedText = false; // malformed UTF-8 becomes U+FFFD instead of failing
};

enum class JsonWritingFailure {
    malformedText, // a key or text that is not valid UTF-8
    notJson,       // a URL, an object, a real that is not finite, or nesting deeper than maxDepth
};

class JsonSerialization {
public:
    using WritingOptions = JsonWritingOptions;
    using WritingFailure = JsonWritingFailure;

    // Deeper nesting than this is neither written nor read.
    static constexpr int maxDepth = 512;

    // Null, Booleans, integers, reals, texts, arrays and dictionaries map to their JSON kinds.
    // None when the value holds anything else; `failure`, when given, then says why.
    static std::optional<std::string> data(const Value& value, WritingOptions options = {},
                                           WritingFailure* failure = nullptr);

    // The value of a JSON text: objects as dictionaries in member order (a repeated member keeps
    // its first place and its last value), null members kept as null values, integers that fit
    // 64 bits as integers, other numbers as reals. None when the text is not JSON (invalid UTF-8
    // included), holds a number no double can hold, or nests deeper than maxDepth.
    static std::optional<Value> jsonObject(std::string_view text);
};

} // namespace platform
