#pragma once
// Accepts a text that is, as a whole, an e-mail address by the helpdesk's rule. Main thread (the
// compiled rule itself is shared and immutable).
#include "platform/appkit/Formatter.h"
#include "platform/foundation/RegularExpression.h"

#include <memory>

namespace velmora {

class EmailFormatter : public platform::Formatter {
public:
    static constexpr const char* pattern = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}";
    static constexpr const char* errorText = "The Email Address is Invalid.";

    EmailFormatter();

    // The compiled rule; null only when it failed to compile (then nothing is valid).
    const std::shared_ptr<const platform::RegularExpression> emailTest;

    bool getObjectValue(platform::Value& object, const std::string& string,
                        std::optional<std::string>& errorDescription) const override;
    std::optional<std::string> string(const platform::Value& object) const override;

    // Whether the whole text matches the rule.
    bool matches(const std::string& text) const;
};

} // namespace velmora
