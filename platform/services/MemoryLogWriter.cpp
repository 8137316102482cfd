/*
 * Appends each record under the writer's own mutex and hands out copies, so a test can read while
 * other threads are logging.
 */
#include "platform/services/MemoryLogWriter.h"

namespace platform {

void MemoryLogWriter::write(LogFacilityLevel level, const std::string& message) {
    std::lock_guard lock(mutex_);
    records_.emplace_back(level, message);
}

std::vector<MemoryLogWriter::Record> MemoryLogWriter::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> MemoryLogWriter::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    result.reserve(records_.size());
    // Only the message text is kept here; the levels are dropped and the order is preserved.
    for (const auto& record : records_) result.push_back(record.second);
    return result;
}

void MemoryLogWriter::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

} // namespace platform
