#pragma once
// Orders version texts part by part, as appcasts and bundles write them: runs of digits compare
// as numbers of any length ("1.9" < "1.10"), runs of other characters as text, separators
// (".", "-", "_", "+", blanks) only split. When one text runs out, trailing zero numbers do not
// count ("1.0" == "1.0.0"); a further number makes the longer text newer ("1.0" < "1.0.1"), a
// further word makes it older ("1.0b1" < "1.0"). A number is newer than a word in the same place
// ("1.0b1" < "1.0.1"). Pure; any thread.
#include <compare>
#include <string_view>

namespace platform {

class VersionComparator {
public:
    static std::strong_ordering compare(std::string_view lhs, std::string_view rhs);
};

} // namespace platform
