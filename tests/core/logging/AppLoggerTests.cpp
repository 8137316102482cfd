/*
 * Checks three things about AppLogger: its record format, the one-to-one mapping from LogLevel to
 * facility levels with filtering by the admitted set, and the writers and levels of the default
 * logger, which reads VELMORA_LOG_LEVEL from the environment. A memory writer collects the records
 * so they can be compared as text.
 */
#include "framework/core/logging/AppLogger.h"

#include "platform/services/ConsoleWriter.h"
#include "platform/services/MemoryLogWriter.h"
#include "platform/services/SystemLogWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora {

// Named like a real sender so the record shows how type names print.
class PresentationChangeEventHandler : public platform::Object {};

namespace {

using platform::LogFacilityLevel;

// Each logger gets a facility that admits the given levels and writes only to the shared memory
// writer.
struct Fixture {
    std::shared_ptr<platform::MemoryLogWriter> writer = std::make_shared<platform::MemoryLogWriter>();

    AppLogger logger(std::set<LogFacilityLevel> levels) {
        return AppLogger(std::make_shared<platform::LogFacility>(
            std::move(levels), std::vector<std::shared_ptr<platform::LogWriter>>{writer}));
    }
};

// The record uses the type's unqualified name, so the velmora:: namespace does not appear before
// the colon and tab.
TEST(AppLoggerTest, RecordIsUnqualifiedTypeNameColonTabMessage) {
    Fixture f;
    f.logger({LogFacilityLevel::info}).log(LogLevel::info, PresentationChangeEventHandler(), "updating slide info");
    EXPECT_EQ(f.writer->messages(), std::vector<std::string>{"PresentationChangeEventHandler:\tupdating slide info"});
}

TEST(AppLoggerTest, LevelsMapOneToOneAndUnadmittedLevelsAreDropped) {
    EXPECT_EQ(facilityLogLevel(LogLevel::debug), LogFacilityLevel::debug);
    EXPECT_EQ(facilityLogLevel(LogLevel::info), LogFacilityLevel::info);
    EXPECT_EQ(facilityLogLevel(LogLevel::error), LogFacilityLevel::error);

    Fixture f;
    auto logger = f.logger({LogFacilityLevel::error});
    logger.log(LogLevel::debug, PresentationChangeEventHandler(), "a");
    logger.log(LogLevel::info, PresentationChangeEventHandler(), "b");
    logger.log(LogLevel::error, PresentationChangeEventHandler(), "c");
    ASSERT_EQ(f.writer->records().size(), 1u);
    EXPECT_EQ(f.writer->records()[0].first, LogFacilityLevel::error);
}

// The variable is cleared first so the run's environment cannot change the defaults. The system
// log writer comes first, with category testing, then the console. Setting the variable to debug
// admits debug on a newly built logger, so the level is read at construction.
TEST(AppLoggerTest, DefaultLoggerWritesToSystemLogThenConsoleAdmittingInfoAndError) {
    ::unsetenv("VELMORA_LOG_LEVEL");
    AppLogger logger;
    const auto& writers = logger.logger()->writers();
    ASSERT_EQ(writers.size(), 2u);
    auto* systemLog = dynamic_cast<platform::SystemLogWriter*>(writers[0].get());
    ASSERT_NE(systemLog, nullptr);
    EXPECT_EQ(systemLog->category(), "testing");
    EXPECT_NE(dynamic_cast<platform::ConsoleWriter*>(writers[1].get()), nullptr);
    EXPECT_TRUE(logger.logger()->isEnabled(LogFacilityLevel::info));
    EXPECT_TRUE(logger.logger()->isEnabled(LogFacilityLevel::error));
    EXPECT_FALSE(logger.logger()->isEnabled(LogFacilityLevel::debug));

    ::setenv("VELMORA_LOG_LEVEL", "debug", 1);
    EXPECT_TRUE(AppLogger().logger()->isEnabled(LogFacilityLevel::debug));
    ::unsetenv("VELMORA_LOG_LEVEL");
}

} // namespace
} // namespace velmora
