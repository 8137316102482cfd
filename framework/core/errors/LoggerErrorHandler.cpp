/*
 * Writes error reports as log records. Each error record is prefixed with a snapshot of every
 * breadcrumb kept so far, and breadcrumbs are stored under a mutex so they can be left from any
 * thread. Every record goes through write(), which uses the application's logger when there is one
 * and otherwise the console.
 */
#include "framework/core/errors/LoggerErrorHandler.h"

#include "framework/core/logging/AppLogger.h"
#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/app/VelmoraApp.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/ConsoleWriter.h"

namespace velmora {

void LoggerErrorHandler::track(const platform::Error& error, const std::optional<platform::Dictionary>&) {
    // Metadata is ignored here; the record reads "<breadcrumbs dictionary>: <error description>".
    write(LogLevel::error, platform::Value(breadcrumbs()).description() + ": " + error.description());
}

void LoggerErrorHandler::track(const platform::Exception& exception) {
    write(LogLevel::error, exception.description());
}

void LoggerErrorHandler::track(const std::string& eventWithName,
                               const std::optional<platform::Dictionary>& andAttributes) {
    // Attributes render as "Optional(...)" or "nil", so "launch" with none logs "launch: nil".
    const std::string attributes =
        andAttributes ? "Optional(" + platform::Value(*andAttributes).description() + ")" : std::string("nil");
    write(LogLevel::info, eventWithName + ": " + attributes);
}

void LoggerErrorHandler::breadcrumb(const std::string& tab, const std::string& key, const platform::Value& value) {
    // The key is joined before the lock is taken, which keeps the critical section short.
    const std::string name = tab + "." + key;
    std::lock_guard lock(mutex_);
    // Left every monitor tick, usually unchanged: no copy of the value (the notes) then.
    if (const platform::Value* current = breadcrumbs_.find(name); current && *current == value) return;
    breadcrumbs_.set(name, value);
}

platform::Dictionary LoggerErrorHandler::breadcrumbs() const {
    std::lock_guard lock(mutex_);
    // A copy is returned so the caller can read it after the lock is released.
    return breadcrumbs_;
}

void LoggerErrorHandler::write(LogLevel level, const std::string& message) const {
    // Either the application object or its logger may be absent; both cases fall through to the
    // console.
    if (auto app = VelmoraApp::shared()) {
        if (auto logger = app->logger()) {
            logger->log(level, *this, message);
            return;
        }
    }
    // No application object (yet, or in this process): the console still gets the record, in the
    // logger's record format.
    static auto* console = new platform::ConsoleWriter();
    console->write(facilityLogLevel(level), AppLogger::recordText(*this, message));
}

} // namespace velmora
