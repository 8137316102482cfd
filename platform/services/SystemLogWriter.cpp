#include "platform/services/SystemLogWriter.h"

#include <mutex>
#include <set>
#include <syslog.h>

namespace platform {
namespace {

int priority(LogFacilityLevel level) {
    switch (level) {
    case LogFacilityLevel::debug: return LOG_DEBUG;
    case LogFacilityLevel::info: return LOG_INFO;
    case LogFacilityLevel::warn: return LOG_WARNING;
    case LogFacilityLevel::error: return LOG_ERR;
    }
    return LOG_NOTICE;
}

// syslog keeps the ident pointer that openlog() was given, and the ident is process-wide: the
// texts are kept for the life of the process, and openlog plus syslog happen as one step.
struct SystemLog {
    std::mutex mutex;
    std::set<std::string> idents;
};
SystemLog& systemLog() {
    static auto* instance = new SystemLog;
    return *instance;
}

} // namespace

SystemLogWriter::SystemLogWriter(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

std::string SystemLogWriter::recordText(const std::string& message) const {
    return "[" + category_ + "] " + message;
}

void SystemLogWriter::write(LogFacilityLevel level, const std::string& message) {
    const std::string text = recordText(message);
    auto& log = systemLog();
    std::lock_guard lock(log.mutex);
    const std::string& ident = *log.idents.insert(subsystem_).first;
    ::openlog(ident.c_str(), LOG_PID, LOG_USER);
    ::syslog(priority(level), "%s", text.c_str());
}

} // namespace platform
