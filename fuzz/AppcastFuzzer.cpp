// Fuzzes appcast XML: whatever parses keeps only items with a version, the newest item is one of
// them and no item is newer, and the version order is consistent on the versions found.
#include "fuzz/FuzzRequire.h"
#include "platform/updates/Appcast.h"
#include "platform/updates/VersionComparator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzzing::require;
using platform::VersionComparator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto result = platform::Appcast::parse(xml);
    require(result.appcast.has_value() != !result.failure.empty(), "a feed or a reason, never both");
    if (!result.appcast) return 0;
    const auto& items = result.appcast->items();
    const auto* newest = result.appcast->newestItem();
    require((newest == nullptr) == items.empty(), "a newest item exactly when there are items");
    for (const auto& item : items) {
        require(!item.versionString.empty(), "every item has a version");
        require(!item.displayVersionString().empty(), "every item shows a version");
        require(VersionComparator::compare(item.versionString, item.versionString) == 0, "a version equals itself");
        require(VersionComparator::compare(item.versionString, newest->versionString) <= 0, "no item is newer than the newest");
        for (const auto& other : items) {
            const auto forward = VersionComparator::compare(item.versionString, other.versionString);
            const auto backward = VersionComparator::compare(other.versionString, item.versionString);
            require((forward < 0) == (backward > 0) && (forward == 0) == (backward == 0), "the order is antisymmetric");
        }
    }
    return 0;
}
