#pragma once
// An on-screen window of another application as the window server lists it. Read-only.
#include "platform/foundation/Object.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <string>

namespace velmora {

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

    // The screen that holds the largest part of the window (`display`) belongs to the screen
    // choice and is added there, once for every implementation.
};

} // namespace velmora
