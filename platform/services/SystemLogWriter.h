#pragma once
// Writes each record to the system log through syslog(3): the subsystem (the bundle identifier)
// is the ident, and the category leads the record text, "[category] message". Levels map to
// LOG_DEBUG, LOG_INFO, LOG_WARNING and LOG_ERR. Any thread.
#include "platform/services/LogWriter.h"

#include <string>

namespace platform {

class SystemLogWriter final : public LogWriter {
public:
    SystemLogWriter(std::string subsystem, std::string category);

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    void write(LogFacilityLevel level, const std::string& message) override;

    // The text that goes to the system log for a message.
    std::string recordText(const std::string& message) const;

private:
    const std::string subsystem_;
    const std::string category_;
};

} // namespace platform
