#pragma once
// The helpdesk account: API host, API key and the fixed placeholder password that goes with a
// key. Read from the main bundle's information dictionary; the key is a secret of the build and
// is never logged or shown, so this type has no text form.
#include <string>

namespace velmora {

struct HelpdeskSettings {
    static constexpr const char* hostInfoKey = "VelmoraHelpdeskHost";
    static constexpr const char* apiKeyInfoKey = "VelmoraHelpdeskAPIKey";
    static constexpr const char* placeholderPassword = "X";

    // A bare host ("example.freshdesk.com") stands for its https origin; an origin with a
    // scheme is taken as it is (loopback test servers use http).
    std::string apiHost;
    std::string apiKey;
    std::string password = placeholderPassword;

    // Read once from the main bundle; empty values where the bundle has none.
    static const HelpdeskSettings& fromMainBundle();
};

} // namespace velmora
