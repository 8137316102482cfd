/*
 * Shows the alert through the current desktop; a negative chosen index counts as the first button.
 */
#include "platform/appkit/Alert.h"

#include "platform/desktop/Desktop.h"

namespace platform {

ModalResponse Alert::runModal() {
    const int chosen = Desktop::current()->alerts().run(AlertRequest{messageText_, informativeText_, buttons_});
    return firstButtonReturn + (chosen < 0 ? 0 : chosen);
}

} // namespace platform
