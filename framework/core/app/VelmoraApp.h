#pragma once
// The main instance's application object, and the start-up that decides whether this process
// becomes the main instance, the observer process or quits. Built once at launch from a
// configuration, published in shared() and kept until the process exits (its notification
// observers hold it). Main thread unless a member says otherwise.
#include "framework/core/configuration/ApplicationConfigurationProtocol.h"
#include "framework/core/app/ApplicationStatus.h"
#include "framework/core/app/VelmoraAppProtocol.h"

#include "framework/interface/updates/UpdateManagerProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerDelegate.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsParserProtocol.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/services/VersionInformation.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class LaunchTurn;
class RunningApplication;
}

namespace velmora {

class Observer;
class UserNotificationManagerProtocol;

class VelmoraApp final : public platform::Object,
                         public VelmoraAppProtocol,
                         public PresentationChangeEventHandlerDelegate,
                         public UpdateManagerDelegate,
                         public std::enable_shared_from_this<VelmoraApp> {
public:
    using ApplicationStatus = velmora::ApplicationStatus;

    // --- Start-up -------------------------------------------------------------------------

    // Registers the launch and terminate observers and runs the application's main loop; in
    // practice it does not return.
    static std::int32_t initialize();
    // Counts the other instances of this bundle and chooses observer mode or a normal launch.
    static void applicationDidFinishLaunching(const platform::Notification& notification);
    // Brings up the main instance over `withConfiguration`, or over the default configuration
    // when it is null.
    static void launch(const platform::Notification& withNotification,
                       std::shared_ptr<const ApplicationConfigurationProtocol> withConfiguration = nullptr);
    // Removes every process-wide observer, last registered first.
    static void applicationWillTerminate(const platform::Notification& notification);

    // The user settings registered at launch (not persisted; stored values win).
    static const platform::Dictionary& registeredDefaults();

    // The main instance's application object; null until the launch publishes it, and in the
    // observer process. Written once, never cleared. Any thread.
    static std::shared_ptr<VelmoraAppProtocol> shared();

    // The framework's version, made once at first use. Any thread.
    static const platform::VersionInformation& version();
    // The framework's "versions.plist"; empty when it is missing. Any thread.
    static const platform::Dictionary& stageBuildDictionary();

    // --- The object -------------------------------------------------------------------------

    // Builds the object over the configuration's collaborators, registers its observers and
    // installs the uncaught-exception handler.
    static std::shared_ptr<VelmoraApp> make(const ApplicationConfigurationProtocol& configuration);
    // Registers the object's three notification observers (each holds it).
    static void addObservers(const std::shared_ptr<VelmoraApp>& app);

    // Records the reporting application in "sources" and leaves breadcrumbs. Runs on the posting
    // thread (the monitor's queue).
    void slideSourceDetected(const platform::Notification& notification);

    // BaseAppProtocol
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const override { return feedbackHandler_; }
    std::shared_ptr<LoggerProtocol> logger() const override { return logger_; }
    std::shared_ptr<ErrorHandlerProtocol> errorHandler() const override { return errorHandler_; }
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> slideSourceDetails() const override;
    // Stops the monitor as quitting and terminates, after the observer process when one runs.
    void quit(std::shared_ptr<platform::Object> sender) override;

    // VelmoraAppProtocol
    void begin() override;
    void stop() override;
    std::shared_ptr<PollWindowManagerProtocol> pollWindowManager() const override { return pollWindowManager_; }
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override {
        return presentationChangeEventHandler_;
    }
    std::shared_ptr<UpdateManagerProtocol> updater() const override { return updater_; }
    ApplicationStatus status() const override;
    bool noErrorCheckUpdate() const override { return noErrorCheckUpdate_; }
    std::shared_ptr<ConnectionManagerProtocol> connectionManager() const override { return connectionManager_; }

    std::shared_ptr<platform::RunningApplication> observerApplication() const { return observerApplication_; }
    std::shared_ptr<StatusMenuProtocol> statusController() const { return statusController_; }
    std::shared_ptr<UserNotificationManagerProtocol> userNotificationManager() const {
        return userNotificationManager_;
    }
    // The parser the poll window manager works with.
    std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser() const {
        return presentationSlideSpecificationsParser_;
    }

    // PresentationChangeEventHandlerDelegate: a slide change goes to the poll window manager.
    void handler(PresentationChangeEventHandlerProtocol& handler,
                 std::shared_ptr<const SlideDetailsProtocol> didChangeToSlide,
                 std::shared_ptr<const PresentationSource> withPresentationSource) override;

    // Update manager outcomes. A failed check is reported unless update errors are switched off,
    // the application runs from a disk image, or the appcast failed while offline. Any thread.
    void updateManager(UpdateManagerProtocol& manager, const platform::Error& failedWithError) override;
    // The filter behind a failed check: reports the error unless it is to be ignored.
    void reportUpdateFailure(const platform::Error& error);
    void updateManager(UpdateManagerProtocol& manager, const UpdateRepositoryProtocol& didFinishLoading) override;
    void updateManagerDidNotFindUpdate(UpdateManagerProtocol& manager) override;

    // Sets the regular activation policy while a visible window has a Dock-promoting controller,
    // else the accessory policy, on the next turn of the main queue.
    static void scheduleDockIconUpdate();

private:
    explicit VelmoraApp(const ApplicationConfigurationProtocol& configuration);

    static void publishShared(std::shared_ptr<VelmoraApp> app);
    // The main instance an observer started at this turn watches: the one that launched it, else
    // the first main instance counted, else the first instance counted.
    static std::shared_ptr<platform::RunningApplication> instanceToWatch(const platform::LaunchTurn& turn);
    // Runs on every change the held observer process reports: terminates once quitting.
    static void terminationCheck();
    // Ends the observer process by force, when one runs. Runs on the signal thread when a quit
    // got stuck: it waits for nothing.
    void endObserverAtOnce() const;
    static void updateDockIcon();

    bool noErrorCheckUpdate_ = false;
    std::shared_ptr<platform::RunningApplication> observerApplication_;
    std::shared_ptr<StatusMenuProtocol> statusController_;
    std::shared_ptr<PollWindowManagerProtocol> pollWindowManager_;
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler_;
    std::shared_ptr<UserNotificationManagerProtocol> userNotificationManager_;
    std::shared_ptr<ErrorHandlerProtocol> errorHandler_;
    std::shared_ptr<LoggerProtocol> logger_;
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler_;
    std::shared_ptr<ConnectionManagerProtocol> connectionManager_;
    std::shared_ptr<UpdateManagerProtocol> updater_;
    std::shared_ptr<Observer> terminatingObserver_;
    std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser_;

    mutable std::mutex statusMutex_;  // status_ is read off the main thread by the termination check
    ApplicationStatus status_ = ApplicationStatus::active();

    mutable std::mutex sourcesMutex_;  // serializes the read-modify-write of "sources"
};

} // namespace velmora
