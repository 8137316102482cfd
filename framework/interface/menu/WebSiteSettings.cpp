/*
 * Reads both site hosts from the main bundle's information dictionary on the first call, into one
 * settings object that is never freed.
 */
#include "framework/interface/menu/WebSiteSettings.h"

#include "platform/foundation/Bundle.h"

namespace velmora {

const WebSiteSettings& WebSiteSettings::fromMainBundle() {
    static const auto* settings = [] {
        auto* read = new WebSiteSettings();
        // Without a main bundle both hosts stay empty, and a key that yields no string leaves its
        // host empty.
        if (auto bundle = platform::Bundle::main()) {
            read->productSiteHost = bundle->objectForInfoDictionaryKey(productSiteHostInfoKey).stringValue().value_or("");
            read->helpSiteHost = bundle->objectForInfoDictionaryKey(helpSiteHostInfoKey).stringValue().value_or("");
        }
        return read;
    }();
    return *settings;
}

} // namespace velmora
