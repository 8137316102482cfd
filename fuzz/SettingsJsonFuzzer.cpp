// Fuzzes the settings file format. Whatever is read must be writable, and what is written must
// read back to the same domain and write again to the same text (so a file the application
// wrote never becomes unreadable or drifts over rewrites).
#include "fuzz/FuzzRequire.h"
#include "platform/foundation/SettingsJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto domain = platform::settingsFromJson(text);
    if (!domain) return 0;
    auto written = platform::settingsToJson(*domain);
    require(written.has_value(), "a domain that was read can be written");
    auto reread = platform::settingsFromJson(*written);
    require(reread.has_value(), "what is written reads back");
    require(*reread == *domain, "what is written reads back the same");
    auto rewritten = platform::settingsToJson(*reread);
    require(rewritten == written, "writing again gives the same text");
    // Key order is kept too, not only the set of keys.
    require(reread->keys() == domain->keys(), "keys keep their order");
    return 0;
}
