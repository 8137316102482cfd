#pragma once
// Percent-encoding per RFC 3986 for the URL pieces (Url, UrlComponents). Any thread.
#include <string>
#include <string_view>

namespace platform::percent {

// Where a piece of text goes; decides which characters stay as they are.
enum class Place {
    path,        // unreserved, sub-delims, ":" "@" "/"
    host,        // unreserved, sub-delims, ":" "[" "]"
    queryItem,   // unreserved, sub-delims but "&" "=" "+", plus ":" "@" "/" "?"
    fragment,    // unreserved, sub-delims, ":" "@" "/" "?"
};

std::string encode(std::string_view text, Place place);
// Decodes every valid "%XX"; anything else is kept as it is.
std::string decode(std::string_view text);

} // namespace platform::percent
