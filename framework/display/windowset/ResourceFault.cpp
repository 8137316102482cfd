/*
 * Reports each missing framework resource at most once per process. A mutex-guarded set of names
 * filters out repeats, then the message goes to the application's logger and error handler,
 * whichever exist.
 */
#include "framework/display/windowset/ResourceFault.h"

#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/app/VelmoraApp.h"

#include <mutex>
#include <set>

namespace velmora {

namespace {

// The log record's sender.
class PollDisplayResources final : public platform::Object {};

constexpr const char* errorDomain = "VelmoraPollDisplayResources";

} // namespace

void ResourceFault::reportMissing(const std::string& resource) {
    static std::mutex mutex;
    static auto* reported = new std::set<std::string>;
    {
        std::lock_guard lock(mutex);
        // insert gives false for a name already in the set, so repeats return here; the lock is
        // released before calling out to the logger and handler.
        if (!reported->insert(resource).second) return;
    }
    auto app = VelmoraApp::shared();
    if (!app) return;
    if (auto logger = app->logger()) logger->log(LogLevel::error, PollDisplayResources{}, "missing resource " + resource);
    if (auto handler = app->errorHandler()) {
        platform::Dictionary metaData;
        metaData.set("resource", resource);
        handler->track(platform::Error(errorDomain, 1), metaData);
    }
}

} // namespace velmora
