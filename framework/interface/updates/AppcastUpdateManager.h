#pragma once
// The update manager over the appcast updater of the main bundle. Building it chooses the feed
// (the configured one, else the release stage's feed beside the bundle's base feed) and
// schedules one background check five seconds later on the main queue; the user's checks come
// from the status menu. The updater's outcomes go on to the delegate, and the version texts the
// updater shows are formatted as the application describes its builds. Main thread.
#include "framework/interface/updates/UpdateManagerProtocol.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/services/ReleaseStage.h"
#include "platform/services/VersionInformation.h"
#include "platform/updates/Updater.h"
#include "platform/updates/UpdaterDelegate.h"
#include "platform/updates/VersionDisplayer.h"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

class UpdateConfigurationProtocol;

class AppcastUpdateManager final : public platform::Object,
                                   public UpdateManagerProtocol,
                                   public platform::UpdaterDelegate,
                                   public platform::VersionDisplayer,
                                   public std::enable_shared_from_this<AppcastUpdateManager> {
public:
    using StageClosure = std::function<std::optional<platform::ReleaseStage>()>;

    // What the manager reads of the running application. Each empty member stands for the
    // process's own: the main bundle, that bundle's updater, VelmoraApp::version() and
    // VelmoraApp::stageBuildDictionary().
    struct Environment {
        std::shared_ptr<platform::Bundle> bundle;
        std::shared_ptr<platform::Updater> updater;
        std::optional<platform::VersionInformation> version;
        std::optional<platform::Dictionary> stageBuild;
    };

    static constexpr double backgroundCheckDelay = 5.0;

    static std::shared_ptr<AppcastUpdateManager> make(const UpdateConfigurationProtocol& configuration,
                                                      StageClosure stageClosure, Environment environment = {});

    // Null only when no updater could be made for the bundle; then checks do nothing.
    const std::shared_ptr<platform::Updater>& updater() const { return updater_; }

    // UpdateManagerProtocol
    void checkForUpdates(const std::shared_ptr<platform::Object>& sender) override;
    std::shared_ptr<UpdateManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UpdateManagerDelegate> delegate) override { delegate_ = std::move(delegate); }

    // A whole number N (an optional sign and decimal digits only, within 64 bits) reads as the
    // build N; the main bundle's CFBundleShortVersionString as the running build. Either is
    // described as the application describes its builds; any other text comes back unchanged.
    static std::string formatVersionString(const std::string& version);
    // The same over given inputs: the main bundle's info dictionary, the application's version
    // and its stage-and-build dictionary.
    static std::string formatVersionString(const std::string& version, const platform::Dictionary& mainInfo,
                                           const platform::VersionInformation& applicationVersion,
                                           const platform::Dictionary& stageBuild);
    // The whole number the text spells by the rule above, if any.
    static std::optional<std::int64_t> wholeNumber(const std::string& text);

    // The feed for a stage beside a base feed: the base feed's folder with "alpha.<S>.xml" or
    // "beta.<S>.xml", the base feed itself for the final release; none without a stage.
    static std::optional<platform::Url> stageFeed(const platform::Url& baseFeed, std::optional<platform::ReleaseStage> stage,
                                                  const std::string& semanticVersion);

    // platform::UpdaterDelegate: forwarded to the delegate, when there is one.
    void updaterDidAbortWithError(platform::Updater& updater, const platform::Error& error) override;
    void updaterDidFinishLoadingAppcast(platform::Updater& updater, const platform::Appcast& appcast) override;
    void updaterDidNotFindUpdate(platform::Updater& updater) override;
    std::shared_ptr<platform::VersionDisplayer> versionDisplayerForUpdater(platform::Updater& updater) override;

    // platform::VersionDisplayer: each text through formatVersionString.
    void formatVersion(std::string& installedVersion, std::string& updateVersion) override;

    AppcastUpdateManager(const AppcastUpdateManager&) = delete;
    AppcastUpdateManager& operator=(const AppcastUpdateManager&) = delete;

private:
    AppcastUpdateManager(const UpdateConfigurationProtocol& configuration, const StageClosure& stageClosure,
                         Environment environment);

    std::string format(const std::string& version) const;

    std::shared_ptr<platform::Updater> updater_;
    std::weak_ptr<UpdateManagerDelegate> delegate_;
    Environment environment_;  // every member filled
};

} // namespace velmora
