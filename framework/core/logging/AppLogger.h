#pragma once
// The system's logger: formats each record as "<sender type>:\t<message>" and hands it to the
// logging facility, which writes it to the system log (category "testing") and the console.
// The record text is built only when the facility admits the level. Any thread.
#include "framework/core/logging/LoggerProtocol.h"
#include "platform/services/LogFacility.h"

#include <memory>

namespace velmora {

platform::LogFacilityLevel facilityLogLevel(LogLevel level);

class AppLogger final : public LoggerProtocol {
public:
    // Admits info and error records; debug too when VELMORA_LOG_LEVEL is "debug".
    AppLogger();
    // For tests: a logger over a facility of the caller's making.
    explicit AppLogger(std::shared_ptr<platform::LogFacility> logger) : logger_(std::move(logger)) {}

    const std::shared_ptr<platform::LogFacility>& logger() const { return logger_; }

    void log(LogLevel level, const platform::Object& sender, const std::string& message) const override;

    // "<type name>:\t<message>"
    static std::string recordText(const platform::Object& sender, const std::string& message);

private:
    const std::shared_ptr<platform::LogFacility> logger_;
};

} // namespace velmora
