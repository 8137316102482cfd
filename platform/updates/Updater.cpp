/*
 * Runs one bundle's update check. startCheck either refuses at once or loads the feed through a
 * UrlSession; feedLoaded turns the response into an Appcast or an error; finishWithError and
 * finishWithAppcast tell the delegate and may show alerts. checking_ and userInitiated_ carry the
 * running check across these steps: both are set on entry and both are cleared before any delegate
 * call. Every outcome is delivered through the main queue. forBundle keeps one updater per bundle
 * path in a process-wide map.
 */
#include "platform/updates/Updater.h"

#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "platform/network/UrlSession.h"
#include "platform/updates/Appcast.h"
#include "platform/updates/UpdateAlerts.h"
#include "platform/updates/UpdaterError.h"
#include "platform/updates/VersionComparator.h"

#include <sys/statvfs.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

// A slow feed should not hold the check for the URL loading system's full minute.
constexpr double feedTimeout = 30;

bool onReadOnlyVolume(const Bundle& bundle) {
    struct statvfs info {};
    // A failed statvfs, such as for a missing path, counts as not read-only.
    return ::statvfs(bundle.path().c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// What the trace shows of a feed: never user information that a URL may carry.
std::string traceText(const Url& url) {
    // When the URL counts as sensitive, a fixed text goes to the trace instead of the URL itself.
    return isSensitiveValue(Value(url)) ? std::string("(a feed with credentials)") : url.absoluteString();
}

} // namespace

std::shared_ptr<Updater> Updater::forBundle(const std::shared_ptr<Bundle>& bundle) {
    if (!bundle) return nullptr;
    // Leaked on purpose: updaters live as long as the process, also while it exits.
    static auto* mutex = new std::mutex;
    static auto* updaters = new std::map<std::string, std::shared_ptr<Updater>>;
    std::lock_guard lock(*mutex);
    // The map is keyed by path, so two Bundle objects for the same folder share one updater;
    // operator[] inserts an empty entry that is filled on the first request.
    auto& updater = (*updaters)[bundle->path()];
    if (!updater) updater = make(bundle);
    return updater;
}

std::shared_ptr<Updater> Updater::make(std::shared_ptr<Bundle> bundle, std::shared_ptr<UrlSession> session) {
    if (!bundle) return nullptr;
    return std::make_shared<Updater>(std::move(bundle), std::move(session));
}

Updater::Updater(std::shared_ptr<Bundle> bundle, std::shared_ptr<UrlSession> session)
    : bundle_(std::move(bundle)), session_(std::move(session)) {}

std::optional<Url> Updater::feedUrl() const {
    // A feed set here wins. A bundle value that is not a string gives none.
    if (feedUrl_) return feedUrl_;
    const auto value = bundle_->objectForInfoDictionaryKey(feedUrlKey);
    if (const auto* text = value.stringPointer()) return Url::parse(*text);
    return std::nullopt;
}

void Updater::setDiskImageCheck(DiskImageCheck check) { diskImageCheck_ = std::move(check); }

void Updater::checkForUpdatesInBackground() { startCheck(false); }

void Updater::checkForUpdates(const std::shared_ptr<Object>&) { startCheck(true); }

std::string Updater::infoText(const char* key) const {
    const auto value = bundle_->objectForInfoDictionaryKey(key);
    const auto* text = value.stringPointer();
    return text ? *text : std::string();
}

std::string Updater::installedVersion() const {
    auto version = infoText("CFBundleVersion");
    // An empty string counts as missing, so the short version stands in.
    return version.empty() ? infoText("CFBundleShortVersionString") : version;
}

std::string Updater::installedDisplayVersion() const {
    auto version = infoText("CFBundleShortVersionString");
    return version.empty() ? infoText("CFBundleVersion") : version;
}

std::string Updater::bundleName() const {
    auto name = infoText("CFBundleName");
    return name.empty() ? std::string("The application") : name;
}

void Updater::startCheck(bool userInitiated) {
    // The flag is OR-ed, so a user request that joins a running background check upgrades it to
    // show every outcome; a background request never downgrades a user check.
    userInitiated_ = userInitiated_ || userInitiated;
    if (checking_) return;
    checking_ = true;
    // Capturing self keeps the updater alive until its outcome has run.
    auto self = shared_from_this();
    auto& main = *DispatchQueue::main();

    // An installed check replaces the statvfs test.
    const bool fromDiskImage = diskImageCheck_ ? diskImageCheck_(*bundle_) : onReadOnlyVolume(*bundle_);
    const auto feed = feedUrl();
    std::optional<Error> refused;
    // The order sets precedence: running from a disk image is reported even when no feed is set.
    if (fromDiskImage)
        refused = UpdaterError::runningFromDiskImageError();
    else if (!feed)
        refused = UpdaterError::appcast("No update feed is set.");
    else if (!UrlLoader::isSecureOrLoopback(*feed))
        refused = UpdaterError::appcast("The update feed is refused: only https feeds are loaded.");
    if (refused) {
        // Outcomes always arrive on a later turn of the main queue, refusals too.
        main.async([self, error = *refused] { self->finishWithError(error); });
        return;
    }

    Trace::shared().emit("updates", std::string(userInitiated_ ? "checking " : "checking in background ") + traceText(*feed));
    // The session is made once and reused by later checks.
    if (!session_) session_ = UrlSession::make(DispatchQueue::main());
    UrlRequest request(*feed);
    request.timeoutInterval = feedTimeout;
    request.setValue("application/rss+xml, application/xml, text/xml", "Accept");
    // A feed larger than the reader takes stops as it arrives, rather than being held whole first.
    request.maximumBodyBytes = Appcast::maximumSize;
    request.usesReservedLookups = true;
    // The session's delegate queue may be another than the main queue; the outcome moves there.
    session_->dataTask(std::move(request), [self](std::optional<std::string> data, std::optional<HttpUrlResponse> response,
                                                  std::optional<Error> error) {
        // Status stays none when no response arrived.
        std::optional<std::int64_t> status;
        if (response) status = response->statusCode;
        DispatchQueue::main()->async([self, data = std::move(data), status, error = std::move(error)]() mutable {
            self->feedLoaded(std::move(data), status, std::move(error));
        });
    })->resume();
}

void Updater::feedLoaded(std::optional<std::string> data, std::optional<std::int64_t> statusCode,
                         std::optional<Error> error) {
    // This error code is tested before the general case so that it gets its own message.
    if (error && error->code() == UrlErrorCode::resourceUnavailable)
        return finishWithError(UpdaterError::appcast("The update feed could not be read: the feed is too large.", error));
    // The load's own reason (a feed that leads to this computer, say) is what the user can act on.
    if (error)
        return finishWithError(UpdaterError::appcast("The update feed could not be loaded: " + error->localizedDescription() + ".", error));
    // A missing response is reported as status 0; a 404 gives "(HTTP status 404)".
    if (!statusCode || *statusCode < 200 || *statusCode > 299)
        return finishWithError(UpdaterError::appcast("The update feed could not be loaded (HTTP status " +
                                                     std::to_string(statusCode.value_or(0)) + ")."));
    // Missing data is parsed as empty text, which fails as not XML.
    auto parsed = Appcast::parse(data.value_or(""));
    if (!parsed.appcast) return finishWithError(UpdaterError::appcast("The update feed could not be read: " + parsed.failure + "."));
    finishWithAppcast(*parsed.appcast);
}

void Updater::finishWithError(const Error& error) {
    // The flag is read before it is reset, because the reset has to come before the delegate call.
    const bool show = userInitiated_;
    // Both flags are cleared before the delegate runs, so the delegate can start a new check.
    checking_ = false;
    userInitiated_ = false;
    // Only the code goes to the trace, not the description.
    Trace::shared().emit("updates", "check failed (" + std::to_string(error.code()) + ")");
    if (auto target = delegate()) target->updaterDidAbortWithError(*this, error);
    if (show) UpdateAlerts::showError(error);
}

void Updater::finishWithAppcast(const Appcast& appcast) {
    const bool show = userInitiated_;
    checking_ = false;
    userInitiated_ = false;
    if (auto target = delegate()) target->updaterDidFinishLoadingAppcast(*this, appcast);

    const auto* newest = appcast.newestItem();
    // The comparison uses CFBundleVersion. Newest "101" against installed "100" compares greater
    // and counts as found; equal, older or no items leads to no update.
    if (newest && VersionComparator::compare(newest->versionString, installedVersion()) > 0) {
        Trace::shared().emit("updates", "found " + newest->versionString);
        if (auto target = delegate()) target->updaterDidFindValidUpdate(*this, *newest);
        // The alert shows the item's short version when the feed gives one.
        auto [installed, update] = displayedVersions(newest->displayVersionString());
        // Found updates are shown for background checks too: that is their purpose.
        UpdateAlerts::showUpdateFound(bundleName(), update, installed);
        return;
    }
    Trace::shared().emit("updates", "no update");
    if (auto target = delegate()) target->updaterDidNotFindUpdate(*this);
    // Only the installed text of the pair is used here.
    if (show) UpdateAlerts::showUpToDate(bundleName(), displayedVersions(installedDisplayVersion()).first);
}

std::pair<std::string, std::string> Updater::displayedVersions(const std::string& updateVersion) {
    // Both texts go to the delegate's displayer when there is one; otherwise they stay as given.
    std::pair<std::string, std::string> versions{installedDisplayVersion(), updateVersion};
    if (auto target = delegate())
        if (auto displayer = target->versionDisplayerForUpdater(*this)) displayer->formatVersion(versions.first, versions.second);
    return versions;
}

} // namespace platform
