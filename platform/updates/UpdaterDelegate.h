#pragma once
// Hears how an updater's checks end. Every call comes on the main queue; the updater holds its
// delegate without owning it. Each operation has a default that does nothing.
#include "platform/updates/Appcast.h"
#include "platform/updates/VersionDisplayer.h"

#include <memory>

namespace platform {

class Error;
class Updater;

class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // A check ended with an error (domain UpdaterError::domain).
    virtual void updaterDidAbortWithError(Updater&, const Error&) {}
    // The feed was loaded and read; comes before the check's outcome.
    virtual void updaterDidFinishLoadingAppcast(Updater&, const Appcast&) {}
    // The feed's newest item is newer than the running version.
    virtual void updaterDidFindValidUpdate(Updater&, const AppcastItem&) {}
    // Nothing in the feed is newer than the running version.
    virtual void updaterDidNotFindUpdate(Updater&) {}
    // Who formats the version texts the alerts show; null: shown as they are.
    virtual std::shared_ptr<VersionDisplayer> versionDisplayerForUpdater(Updater&) { return nullptr; }
};

} // namespace platform
