#pragma once
// Keeps every record in memory, in order; for tests of code that logs. Any thread.
#include "platform/services/LogWriter.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class MemoryLogWriter final : public LogWriter {
public:
    using Record = std::pair<LogFacilityLevel, std::string>;

    MemoryLogWriter() = default;

    void write(LogFacilityLevel level, const std::string& message) override;

    std::vector<Record> records() const;
    std::vector<std::string> messages() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

} // namespace platform
