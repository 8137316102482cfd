/*
 * Builds the update layer's Error values, each in the UpdaterError domain with its text under
 * NSLocalizedDescriptionKey.
 */
#include "platform/updates/UpdaterError.h"

#include <memory>

namespace platform::UpdaterError {

Error appcast(std::string description, const std::optional<Error>& underlying) {
    Dictionary userInfo;
    userInfo.set(NSLocalizedDescriptionKey, Value(std::move(description)));
    // The underlying error is stored as a shared copy, so a caller can still reach the load's own
    // error.
    if (underlying) userInfo.set(NSUnderlyingErrorKey, Value(std::make_shared<Error>(*underlying)));
    return Error(domain, appcastError, std::move(userInfo));
}

Error runningFromDiskImageError() {
    Dictionary userInfo;
    userInfo.set(NSLocalizedDescriptionKey,
                 Value(std::string("The application runs from a read-only volume and cannot be updated there.")));
    return Error(domain, runningFromDiskImage, std::move(userInfo));
}

} // namespace platform::UpdaterError
