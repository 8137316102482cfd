/*
 * Makes a new InputSource on each call, with the U.S. identifier and the data usKeyLayout()
 * returns.
 */
#include "platform/carbon/InputSource.h"

#include "platform/carbon/UsKeyLayout.h"

namespace platform {

std::shared_ptr<InputSource> InputSource::usKeyboardLayout() {
    return std::make_shared<InputSource>("com.apple.keylayout.US", usKeyLayout());
}

} // namespace platform
