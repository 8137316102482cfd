#pragma once
// The on-screen windows of one process.
#include "framework/display/window/ApplicationWindowProtocol.h"
#include "framework/presentation/model/SlideSourceId.h"

#include <memory>
#include <vector>

namespace velmora {

using ApplicationWindows = std::vector<std::shared_ptr<const ApplicationWindowProtocol>>;

class ApplicationWindowCollectionIdentifierProtocol {
public:
    ApplicationWindowCollectionIdentifierProtocol() = default;
    ApplicationWindowCollectionIdentifierProtocol(const ApplicationWindowCollectionIdentifierProtocol&) = delete;
    ApplicationWindowCollectionIdentifierProtocol& operator=(const ApplicationWindowCollectionIdentifierProtocol&) =
        delete;
    virtual ~ApplicationWindowCollectionIdentifierProtocol() = default;

    // Front-most first; empty when the process has no on-screen window. Never fails.
    virtual ApplicationWindows applicationWindows(SlideSourceId forSlideSourceWithId) const = 0;
};

} // namespace velmora
