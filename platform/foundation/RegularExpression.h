#pragma once
// A compiled regular expression in the platform's pattern syntax (ICU's), matched against UTF-8
// text. Immutable once made, so one instance may be shared and matched on any thread.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class RegularExpression {
public:
    // None when the pattern does not compile.
    static std::shared_ptr<const RegularExpression> make(std::string_view pattern);

    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    const std::string& pattern() const { return pattern_; }

    // Whether the whole text matches (as a "MATCHES" predicate tests). Malformed UTF-8 reads as
    // U+FFFD, which only a pattern that asks for it accepts.
    bool matchesWholeText(std::string_view text) const;

private:
    struct Compiled;
    RegularExpression(std::string pattern, std::unique_ptr<const Compiled> compiled);

    const std::string pattern_;
    const std::unique_ptr<const Compiled> compiled_;
};

} // namespace platform
