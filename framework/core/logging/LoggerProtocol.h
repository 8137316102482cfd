#pragma once
// The one way log records leave the system: a level, the sending object and a message.
#include "framework/core/logging/LogLevel.h"
#include "platform/foundation/Object.h"

#include <string>

namespace velmora {

class LoggerProtocol {
public:
    virtual ~LoggerProtocol() = default;

    // The sender's dynamic type names the record; callers pass themselves or whom they act for.
    virtual void log(LogLevel level, const platform::Object& sender, const std::string& message) const = 0;
};

} // namespace velmora
