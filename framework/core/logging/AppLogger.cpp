/*
 * Builds the application's logging facility and formats its records. The facility writes to the
 * system log and the console at the enabled levels. Construction also routes platform diagnostics
 * into the same facility, and every record, from either source, is built lazily by the facility.
 */
#include "framework/core/logging/AppLogger.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/services/ConsoleWriter.h"
#include "platform/services/SystemLogWriter.h"

#include <cstdlib>
#include <string_view>

namespace velmora {
namespace {

// The category used for system-log records.
constexpr const char* logCategory = "testing";

std::set<platform::LogFacilityLevel> enabledLevels() {
    // Info and error are always on; debug is off unless the environment asks for it.
    std::set<platform::LogFacilityLevel> levels{platform::LogFacilityLevel::info, platform::LogFacilityLevel::error};
    const char* requested = std::getenv("VELMORA_LOG_LEVEL");
    // Only the exact, case-sensitive value "debug" turns debug on; any other value is ignored.
    if (requested && std::string_view(requested) == "debug") levels.insert(platform::LogFacilityLevel::debug);
    return levels;
}

std::shared_ptr<platform::LogFacility> makeFacility() {
    auto bundle = platform::Bundle::main();
    // Without a bundle or an identifier, the subsystem is the empty string.
    std::string subsystem = bundle ? bundle->identifier().value_or("") : "";
    std::vector<std::shared_ptr<platform::LogWriter>> writers{
        std::make_shared<platform::SystemLogWriter>(subsystem, logCategory),
        std::make_shared<platform::ConsoleWriter>(),
    };
    // Every record admitted by the enabled levels goes to both writers.
    return std::make_shared<platform::LogFacility>(enabledLevels(), std::move(writers));
}

} // namespace

platform::LogFacilityLevel facilityLogLevel(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return platform::LogFacilityLevel::debug;
    case LogLevel::info: return platform::LogFacilityLevel::info;
    case LogLevel::error: return platform::LogFacilityLevel::error;
    }
    // Reached only by a value outside the enumerators, which is then logged as an error.
    return platform::LogFacilityLevel::error;
}

AppLogger::AppLogger() : logger_(makeFacility()) {
    // The platform layer sits below the log; what it finds wrong (the settings file, the registry
    // of running instances; once per problem) goes to the application's log under the name of the
    // part that found it.
    platform::setLabelledDiagnosticHandler([facility = logger_](const std::string& label, const std::string& message) {
        // The handler holds its own reference to the facility, so diagnostics keep working as long
        // as the handler is installed.
        facility->log(platform::LogFacilityLevel::error, [&] { return label + ":\t" + message; });
    });
}

std::string AppLogger::recordText(const platform::Object& sender, const std::string& message) {
    // For example, a LoggerErrorHandler sender with "boom" gives "LoggerErrorHandler:\tboom".
    return platform::typeName(sender) + ":\t" + message;
}

void AppLogger::log(LogLevel level, const platform::Object& sender, const std::string& message) const {
    // The text closure runs only if the level is admitted, so filtered debug records cost no
    // formatting.
    logger_->log(facilityLogLevel(level), [&] { return recordText(sender, message); });
}

} // namespace velmora
