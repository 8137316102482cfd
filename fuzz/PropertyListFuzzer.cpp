// Fuzzes XML property lists: whatever parses serialises, reads back equal, and serialises to the
// same text again.
#include "fuzz/FuzzRequire.h"
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    auto value = platform::PropertyList::parse(xml);
    if (!value) return 0;
    auto text = platform::PropertyList::serialize(*value);
    require(text.has_value(), "a parsed property list serialises");
    auto reread = platform::PropertyList::parse(*text);
    require(reread.has_value(), "a serialised property list parses");
    require(*reread == *value, "a property list reads back the same");
    require(platform::PropertyList::serialize(*reread) == text, "serialising again gives the same text");
    return 0;
}
