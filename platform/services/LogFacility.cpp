#include "platform/services/LogFacility.h"

namespace platform {

LogFacility::LogFacility(std::set<Level> enabledLevels, std::vector<std::shared_ptr<LogWriter>> writers)
    : enabledLevels_(std::move(enabledLevels)), writers_(std::move(writers)) {}

void LogFacility::log(Level level, const MessageProducer& producer) {
    if (!isEnabled(level) || !producer) return;
    // Built outside the lock: the producer is the caller's code.
    const std::string message = producer();
    std::lock_guard lock(lock_);
    for (const auto& writer : writers_) {
        if (writer) writer->write(level, message);
    }
}

} // namespace platform
