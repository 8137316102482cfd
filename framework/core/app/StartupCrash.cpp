/*
 * Aborts the process when the main bundle's Info.plist sets the crash key to exactly "YES".
 */
#include "framework/core/app/StartupCrash.h"

#include "platform/foundation/Bundle.h"

#include <cstdlib>

namespace velmora {

void StartupCrash::crashIfAsked() {
    const auto bundle = platform::Bundle::main();
    if (bundle && bundle->objectForInfoDictionaryKey(infoKey).stringValue() == "YES") std::abort();
}

} // namespace velmora
