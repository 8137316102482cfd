#pragma once
// A destination of the logging facility. The facility calls write() for every admitted record,
// one record at a time, under its lock; a writer needs no lock of its own for that.
#include "platform/services/LogFacilityLevel.h"

#include <string>

namespace platform {

class LogWriter {
public:
    virtual ~LogWriter() = default;
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    virtual void write(LogFacilityLevel level, const std::string& message) = 0;

protected:
    LogWriter() = default;
};

} // namespace platform
