#pragma once
// An on-screen window of another application as the window server lists it. Read-only.
#include "platform/foundation/Object.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class Display;

// An Object so that it can be the sender of log records.
class ApplicationWindowProtocol : public platform::Object {
public:
    ApplicationWindowProtocol() = default;
    ApplicationWindowProtocol(const ApplicationWindowProtocol&) = delete;
    ApplicationWindowProtocol& operator=(const ApplicationWindowProtocol&) = delete;

    // In the window server's global display space: origin top-left of the main display, y down.
    virtual platform::Rect bounds() const = 0;
    virtual std::int64_t layer() const = 0;
    // The title as the window server reports it; may be empty.
    virtual const std::string& name() const = 0;
    virtual std::int64_t number() const = 0;

    // The screen that holds the largest part of the window; among equal parts the one latest in
    // the system's screen list. Null only when the system reports no screen. Asks the system
    // afresh on every call. Defined with the screen choice (framework/display/screen/), once for
    // every implementation.
    std::shared_ptr<const Display> display() const;
};

} // namespace velmora
