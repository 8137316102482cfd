/*
 * Orders version texts part by part. partsOf splits a text into runs of digits and runs of other
 * characters and drops separators; comparePart orders two parts; tailWeight settles the parts left
 * over when one text is longer.
 */
#include "platform/updates/VersionComparator.h"

#include <cstddef>
#include <vector>

namespace platform {

namespace {

struct Part {
    bool number = false;
    std::string_view text;  // a number without its leading zeros ("" for zero)
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '.' || c == '-' || c == '_' || c == '+' || c == ' ' || c == '\t'; }

std::vector<Part> partsOf(std::string_view text) {
    std::vector<Part> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const bool number = isDigit(text[i]);
        while (i < text.size() && !isSeparator(text[i]) && isDigit(text[i]) == number) ++i;
        auto run = text.substr(start, i - start);
        if (number) {
            // Compared by length first, so numbers of any size never overflow.
            const auto firstNonZero = run.find_first_not_of('0');
            // "007" becomes "7", and "000" becomes "".
            run = firstNonZero == std::string_view::npos ? std::string_view{} : run.substr(firstNonZero);
        }
        parts.push_back({number, run});
    }
    return parts;
}

std::strong_ordering comparePart(const Part& lhs, const Part& rhs) {
    // A number ranks above text at the same position, so "1.5" is newer than "1.a".
    if (lhs.number != rhs.number) return lhs.number ? std::strong_ordering::greater : std::strong_ordering::less;
    // Numbers of different length are ordered by length, so "10" beats "9"; equal lengths fall
    // through to a byte comparison.
    if (lhs.number && lhs.text.size() != rhs.text.size()) return lhs.text.size() <=> rhs.text.size();
    // Text parts compare bytewise, so case matters.
    const int order = lhs.text.compare(rhs.text);
    return order < 0 ? std::strong_ordering::less : order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// How the rest of the longer text weighs against nothing: newer, older or the same.
std::strong_ordering tailWeight(const std::vector<Part>& parts, std::size_t from) {
    for (std::size_t i = from; i < parts.size(); ++i) {
        // Leftover text makes the longer version older: "1.0b" is older than "1.0".
        if (!parts[i].number) return std::strong_ordering::less;
        // Only nonzero leftover numbers count, so "1.0.0" equals "1.0" while "1.0.1" is newer.
        if (!parts[i].text.empty()) return std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}

} // namespace

std::strong_ordering VersionComparator::compare(std::string_view lhs, std::string_view rhs) {
    const auto left = partsOf(lhs);
    const auto right = partsOf(rhs);
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i)
        if (auto order = comparePart(left[i], right[i]); order != 0) return order;
    if (left.size() > common) return tailWeight(left, common);
    // The tail belongs to the right-hand text, so its weight is reversed.
    if (right.size() > common) return 0 <=> tailWeight(right, common);
    return std::strong_ordering::equal;
}

} // namespace platform
