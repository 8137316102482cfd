#include "framework/interface/helpdesk/HelpdeskSettings.h"

#include "platform/foundation/Bundle.h"

namespace velmora {

const HelpdeskSettings& HelpdeskSettings::fromMainBundle() {
    // Leaked: both processes may post from a background queue while exiting.
    static const auto* settings = [] {
        auto* read = new HelpdeskSettings();
        if (auto bundle = platform::Bundle::main()) {
            read->apiHost = bundle->objectForInfoDictionaryKey(hostInfoKey).stringValue().value_or("");
            read->apiKey = bundle->objectForInfoDictionaryKey(apiKeyInfoKey).stringValue().value_or("");
        }
        return read;
    }();
    return *settings;
}

} // namespace velmora
