#pragma once
// Writes each record to the console (standard error) as one line, "[level] message", with a
// single write so that records never interleave with each other, whichever logger or thread
// sends them. Any thread.
#include "platform/services/LogWriter.h"

#include <unistd.h>

namespace platform {

class ConsoleWriter final : public LogWriter {
public:
    // The descriptor is borrowed, never closed; tests pass a pipe.
    explicit ConsoleWriter(int descriptor = STDERR_FILENO);

    void write(LogFacilityLevel level, const std::string& message) override;

private:
    const int descriptor_;
};

} // namespace platform
