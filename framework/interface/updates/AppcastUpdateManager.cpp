/*
 * Drives the platform updater for the application. The constructor fills the missing parts of the
 * environment from the running application and picks the feed. make() then sets the manager as the
 * updater's delegate and schedules a background check on the main queue. Checks that the user
 * starts go straight to the updater, and its results are forwarded to this manager's delegate. As
 * version displayer, it rewrites version strings that are whole numbers, or that equal the main
 * bundle's short version, into the application's version text for that build.
 */
#include "framework/interface/updates/AppcastUpdateManager.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/interface/updates/AppcastRepository.h"
#include "framework/interface/updates/UpdateConfigurationProtocol.h"
#include "platform/dispatch/DispatchQueue.h"

#include <charconv>

namespace velmora {

namespace {

constexpr const char* shortVersionKey = "CFBundleShortVersionString";

std::optional<platform::Url> baseFeed(const platform::Bundle& bundle) {
    const auto value = bundle.objectForInfoDictionaryKey(platform::Updater::feedUrlKey);
    if (const auto* text = value.stringPointer()) return platform::Url::parse(*text);
    return std::nullopt;
}

} // namespace

AppcastUpdateManager::AppcastUpdateManager(const UpdateConfigurationProtocol& configuration,
                                           const StageClosure& stageClosure, Environment environment)
    : environment_(std::move(environment)) {
    // Parts left empty come from the running application, and the chosen updater is written back
    // so that environment_ holds it too.
    if (!environment_.bundle) environment_.bundle = platform::Bundle::main();
    if (!environment_.version) environment_.version = VelmoraApp::version();
    if (!environment_.stageBuild) environment_.stageBuild = VelmoraApp::stageBuildDictionary();
    updater_ = environment_.updater ? environment_.updater : platform::Updater::forBundle(environment_.bundle);
    environment_.updater = updater_;
    // Without an updater no feed is set, and make() skips the delegate and the background check.
    if (!updater_) return;

    // The configured feed wins; the stage is then not even asked for.
    if (auto configured = configuration.feedURL()) {
        updater_->setFeedUrl(std::move(configured));
        return;
    }
    const auto base = baseFeed(*environment_.bundle);
    const auto stage = stageClosure ? stageClosure() : std::nullopt;
    // With no string feed URL in the bundle, or no stage, the updater keeps the feed it already
    // has.
    if (!base) return;
    if (auto feed = stageFeed(*base, stage, environment_.version->semanticVersion())) updater_->setFeedUrl(std::move(feed));
}

std::shared_ptr<AppcastUpdateManager> AppcastUpdateManager::make(const UpdateConfigurationProtocol& configuration,
                                                                 StageClosure stageClosure, Environment environment) {
    std::shared_ptr<AppcastUpdateManager> manager(
        new AppcastUpdateManager(configuration, stageClosure, std::move(environment)));
    if (!manager->updater_) return manager;
    // The delegate is set only once the manager is owned, because the updater is handed the shared
    // pointer.
    manager->updater_->setDelegate(manager);
    // The scheduled call holds the manager until it has run.
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + backgroundCheckDelay, [manager] {
        manager->updater_->checkForUpdatesInBackground();
    });
    return manager;
}

std::optional<platform::Url> AppcastUpdateManager::stageFeed(const platform::Url& baseFeed,
                                                             std::optional<platform::ReleaseStage> stage,
                                                             const std::string& semanticVersion) {
    // No stage gives no feed; the final stage keeps the base feed; alpha and beta get a feed of
    // their own next to it.
    if (!stage) return std::nullopt;
    switch (*stage) {
    case platform::ReleaseStage::final:
        return baseFeed;
    case platform::ReleaseStage::alpha:
    case platform::ReleaseStage::beta:
        break;
    }
    // The last path component is replaced: a base of .../feeds/appcast.xml with version 3.0.1
    // becomes .../feeds/<stage name>.3.0.1.xml.
    const auto name = std::string(platform::stageName(*stage)) + "." + semanticVersion + ".xml";
    return baseFeed.deletingLastPathComponent().appendingPathComponent(name);
}

// Without an updater, a check the user starts does nothing.
void AppcastUpdateManager::checkForUpdates(const std::shared_ptr<platform::Object>& sender) {
    if (updater_) updater_->checkForUpdates(sender);
}

// This callback and the two below forward to this manager's delegate, and each does nothing when
// there is none.
void AppcastUpdateManager::updaterDidAbortWithError(platform::Updater&, const platform::Error& error) {
    if (auto target = delegate()) target->updateManager(*this, error);
}

void AppcastUpdateManager::updaterDidFinishLoadingAppcast(platform::Updater&, const platform::Appcast& appcast) {
    // The repository only refers to the updater's appcast, so the delegate must not keep it past
    // this call.
    if (auto target = delegate()) target->updateManager(*this, AppcastRepository(appcast));
}

void AppcastUpdateManager::updaterDidNotFindUpdate(platform::Updater&) {
    if (auto target = delegate()) target->updateManagerDidNotFindUpdate(*this);
}

// The manager formats the versions the updater displays.
std::shared_ptr<platform::VersionDisplayer> AppcastUpdateManager::versionDisplayerForUpdater(platform::Updater&) {
    return shared_from_this();
}

// Both strings are replaced in place by their formatted text.
void AppcastUpdateManager::formatVersion(std::string& installedVersion, std::string& updateVersion) {
    installedVersion = format(installedVersion);
    updateVersion = format(updateVersion);
}

// Uses the environment's bundle, version and stage build, so an injected environment also governs
// formatting.
std::string AppcastUpdateManager::format(const std::string& version) const {
    return formatVersionString(version, environment_.bundle->infoDictionary(), *environment_.version,
                               *environment_.stageBuild);
}

// Accepts one optional sign followed by at least one ASCII digit: "+42" gives 42 and "-7" gives
// -7. "", "+", "4a" and "+-3" give none, as does a value outside the int64 range, which from_chars
// reports as an error.
std::optional<std::int64_t> AppcastUpdateManager::wholeNumber(const std::string& text) {
    // from_chars takes a "-" but no "+", and no sign may follow the one allowed.
    std::string_view digits(text);
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // Only a leading '+' is skipped, because from_chars reads a '-' itself; text is not empty here
    // since digits was not.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

// The short form takes the info dictionary, version and stage build from the running application.
std::string AppcastUpdateManager::formatVersionString(const std::string& version) {
    return formatVersionString(version, platform::Bundle::main()->infoDictionary(), VelmoraApp::version(),
                               VelmoraApp::stageBuildDictionary());
}

std::string AppcastUpdateManager::formatVersionString(const std::string& version, const platform::Dictionary& mainInfo,
                                                      const platform::VersionInformation& applicationVersion,
                                                      const platform::Dictionary& stageBuild) {
    auto number = wholeNumber(version);
    // A string that is not a number but equals the bundle's short version stands for the
    // application's cumulative build; for example, "2.4" with CFBundleShortVersionString "2.4".
    if (!number) {
        const auto value = mainInfo.get(shortVersionKey);
        const auto* shortVersion = value.stringPointer();
        if (shortVersion && *shortVersion == version) number = applicationVersion.cumulativeBuild();
    }
    // Any other string is returned unchanged.
    if (!number) return version;
    return platform::VersionInformation(*number, stageBuild).version();
}

} // namespace velmora
