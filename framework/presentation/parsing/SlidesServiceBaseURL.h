#pragma once
// The origin of the slides service that serves the poll pages: a setting of the build, read from
// the main bundle's information dictionary under "VelmoraSlidesBaseURL". Only an https origin is
// accepted, or http on a loopback host (tests and the demo); the origin must carry no user
// information, path (beyond "/"), query or fragment.
#include "framework/core/logging/LoggerProtocol.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace velmora {

// An Object only to name its log record; never instantiated outside.
class SlidesServiceBaseURL final : public platform::Object {
public:
    static inline const std::string infoDictionaryKey = "VelmoraSlidesBaseURL";

    struct Checked {
        std::optional<platform::Url> url;  // none when refused
        std::string refusal;               // why it was refused; empty when accepted
    };

    // Checks a setting value (text expected).
    static Checked check(const platform::Value& setting);

    // The main bundle's setting, checked once per process.
    static const Checked& fromMainBundle();

    // Writes an error record when the main bundle's setting is refused (call once at start);
    // true when it is accepted.
    static bool logRefusal(const LoggerProtocol& logger);

private:
    SlidesServiceBaseURL() = default;
};

} // namespace velmora
