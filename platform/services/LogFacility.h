#pragma once
// The logging facility: a logger with a set of enabled levels and an ordered list of writers.
// log() builds the message only when its level is enabled, then hands it to every writer in
// order, synchronously on the caller's thread, under a recursive lock the logger owns, so
// records from several threads never interleave and a writer may log again. Any thread.
#include "platform/services/LogFacilityLevel.h"
#include "platform/services/LogWriter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform {

class LogFacility {
public:
    using Level = LogFacilityLevel;
    using MessageProducer = std::function<std::string()>;

    LogFacility(std::set<Level> enabledLevels, std::vector<std::shared_ptr<LogWriter>> writers);
    LogFacility(const LogFacility&) = delete;
    LogFacility& operator=(const LogFacility&) = delete;

    const std::set<Level>& enabledLevels() const { return enabledLevels_; }
    const std::vector<std::shared_ptr<LogWriter>>& writers() const { return writers_; }
    bool isEnabled(Level level) const { return enabledLevels_.contains(level); }

    // The producer is called at most once, and only when the level is enabled.
    void log(Level level, const MessageProducer& producer);

private:
    const std::set<Level> enabledLevels_;
    const std::vector<std::shared_ptr<LogWriter>> writers_;
    std::recursive_mutex lock_;
};

} // namespace platform
