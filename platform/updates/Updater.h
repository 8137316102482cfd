#pragma once
// The update checker of one bundle. It reads an appcast (the feed set here, else the URL text
// under the bundle's "SUFeedURL"), compares the newest item's version with the bundle's
// CFBundleVersion and tells its delegate how the check ended. A check the user asked for also
// shows its outcome in an alert ("update found", "up to date", or the error); a background check
// shows only a found update. Nothing is downloaded or installed.
//
// Feeds are loaded through the shared URL loading system (so a scenario's sites serve them);
// only https feeds are taken, and plain http on loopback hosts (redirects too); a feed reaches this
// computer only when its URL names it by address, and stops loading past Appcast::maximumSize
// as it arrives. Every outcome arrives on the main queue. Errors: UpdaterError. One check runs at a time; asking again while one runs joins it (a
// user's request then gets the alerts).
//
// Main thread only.
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/updates/UpdaterDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class UrlSession;

class Updater : public Object, public std::enable_shared_from_this<Updater> {
public:
    // The info-dictionary key of the bundle's feed URL.
    static constexpr const char* feedUrlKey = "SUFeedURL";
    // Whether the bundle runs from a volume it cannot replace itself on.
    using DiskImageCheck = std::function<bool(const Bundle& bundle)>;

    // The bundle's updater: made at the first request for that bundle's folder, then the same
    // object for the life of the process.
    static std::shared_ptr<Updater> forBundle(const std::shared_ptr<Bundle>& bundle);
    // A separate updater (tests). `session` null: a session whose completions run on the main queue.
    static std::shared_ptr<Updater> make(std::shared_ptr<Bundle> bundle, std::shared_ptr<UrlSession> session = nullptr);

    const std::shared_ptr<Bundle>& hostBundle() const { return bundle_; }

    // The feed set here, else the bundle's; none when neither gives a URL.
    std::optional<Url> feedUrl() const;
    // Kept in memory only: the next launch starts from the bundle's feed again. None clears it.
    void setFeedUrl(std::optional<Url> url) { feedUrl_ = std::move(url); }
    // The feed set here only; none leaves the choice to the bundle.
    const std::optional<Url>& assignedFeedUrl() const { return feedUrl_; }

    std::shared_ptr<UpdaterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UpdaterDelegate> delegate) { delegate_ = std::move(delegate); }

    // Null restores the default: the bundle's folder lies on a read-only file system.
    void setDiskImageCheck(DiskImageCheck check);

    // A check nobody asked for: only a found update is shown.
    void checkForUpdatesInBackground();
    // A check the user asked for: every outcome is shown.
    void checkForUpdates(const std::shared_ptr<Object>& sender);
    bool isCheckInProgress() const { return checking_; }

    // The bundle's CFBundleVersion (else its short version); compared with the feed's versions.
    std::string installedVersion() const;
    // The bundle's CFBundleShortVersionString (else its CFBundleVersion); shown to the user.
    std::string installedDisplayVersion() const;

    Updater(std::shared_ptr<Bundle> bundle, std::shared_ptr<UrlSession> session);

private:
    void startCheck(bool userInitiated);
    void feedLoaded(std::optional<std::string> data, std::optional<std::int64_t> statusCode,
                    std::optional<Error> error);
    void finishWithError(const Error& error);
    void finishWithAppcast(const Appcast& appcast);
    std::pair<std::string, std::string> displayedVersions(const std::string& updateVersion);
    std::string bundleName() const;
    std::string infoText(const char* key) const;

    std::shared_ptr<Bundle> bundle_;
    std::shared_ptr<UrlSession> session_;  // made at the first check when not given
    std::optional<Url> feedUrl_;
    std::weak_ptr<UpdaterDelegate> delegate_;
    DiskImageCheck diskImageCheck_;
    bool checking_ = false;
    bool userInitiated_ = false;  // the running check shows every outcome
};

} // namespace platform
