/*
 * Holds every collaborator and flag the main instance is built from, behind
 * ApplicationConfigurationProtocol. The constructor fills the defaults it has, each getter hands
 * back its stored member, and each setter replaces one member with no defaulting.
 * VelmoraApp::launch falls back to defaultConfiguration() when it is given no configuration. No
 * member is guarded by a lock, so any setter call belongs before the object is shared.
 */
#pragma once
// The composition root of the main instance. defaultConfiguration() wires the real
// implementations; the designated initializer lets tests and other set-ups pass their own.
// Values are set at construction (and by the setters) on one thread, then only read.
#include "framework/core/configuration/ApplicationConfigurationProtocol.h"

#include "platform/foundation/Url.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Final, so the getters below are the whole behaviour; the shared-pointer getters add a reference
// to the stored collaborator, so every caller works on the same object.
class ApplicationConfiguration final : public ApplicationConfigurationProtocol {
public:
    // Arguments 5 to 9 may be null and the rest left out; empty ones take these defaults: an
    // ObserverApplicationManager, an AppLogger, a LoggerErrorHandler, noObserverMode false, both
    // flags from the command line, no sources, no extension parsers.
    ApplicationConfiguration(
        std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory,
        std::shared_ptr<const SpecsParserFactoryProtocol> specsParserFactory,
        std::shared_ptr<const PresentationChangeEventHandlerFactoryProtocol> presentationChangeEventHandlerFactory,
        std::shared_ptr<const UserNotificationManagerFactoryProtocol> userNotificationManagerFactory,
        std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler,
        std::shared_ptr<ConnectionManagerProtocol> connectionManager,
        std::shared_ptr<const ObserverApplicationManagerProtocol> observerApplicationManager,
        std::shared_ptr<LoggerProtocol> logger,
        std::shared_ptr<ErrorHandlerProtocol> errorHandler,
        std::optional<bool> noObserverMode = std::nullopt,
        std::optional<bool> skipApplicationFolderCheck = std::nullopt,
        std::optional<bool> noErrorCheckUpdate = std::nullopt,
        std::optional<PresentationSources> sources = std::nullopt,
        std::optional<PollSpecificationsExtensionParsers> pollSpecificationsExtensionParsers = std::nullopt,
        std::shared_ptr<StatusMenuProtocol> statusController = nullptr,
        std::optional<UpdateManagerSpecification> updateManagerSpecification = std::nullopt);

    // The process's configuration, built at its first use (which starts the monitoring services)
    // and never replaced or destroyed. Thread-safe.
    static std::shared_ptr<const ApplicationConfigurationProtocol> defaultConfiguration();
    // Keynote, then PowerPoint; built once.
    static const PresentationSources& defaultPresentationSources();
    // The URL after the first "-feedurl" whose next argument parses as a URL; none otherwise.
    static std::optional<platform::Url> defaultFeedURLProvider(const std::vector<std::string>& commandLine);
    // Whether the process's arguments hold "--skipApplicationFolderCheck" / "--noErrorCheckUpdate";
    // each read once.
    static bool skipApplicationFolderCheckFromCommandLine();
    static bool noErrorCheckUpdateFromCommandLine();

    // Not null after construction, which puts a LoggerErrorHandler in place of a null argument;
    // only setErrorHandler with null can make it null.
    std::shared_ptr<ErrorHandlerProtocol> errorHandler() const override { return errorHandler_; }
    std::shared_ptr<StatusMenuProtocol> statusController() const override { return statusController_; }
    std::optional<UpdateManagerSpecification> updateManagerSpecification() const override {
        return updateManagerSpecification_;
    }
    bool noObserverMode() const override { return noObserverMode_; }
    std::shared_ptr<const UserNotificationManagerFactoryProtocol> userNotificationManagerFactory() const override {
        return userNotificationManagerFactory_;
    }
    // Either the constructor argument or the command-line reading; when it is false, launch offers
    // to move the application into the Applications folder.
    bool skipApplicationFolderCheck() const override { return skipApplicationFolderCheck_; }
    bool noErrorCheckUpdate() const override { return noErrorCheckUpdate_; }
    // No default: a null factory passed here or to the constructor stays null.
    std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory() const override { return windowSetFactory_; }
    // Returned by value, as sources() is: each caller gets its own copy, so changing the result
    // leaves the configuration unchanged; after construction only
    // setPollSpecificationsExtensionParsers replaces the stored parsers.
    PollSpecificationsExtensionParsers pollSpecificationsExtensionParsers() const override {
        return pollSpecificationsExtensionParsers_;
    }
    std::shared_ptr<const SpecsParserFactoryProtocol> specsParserFactory() const override {
        return specsParserFactory_;
    }
    std::shared_ptr<const PresentationChangeEventHandlerFactoryProtocol>
    presentationChangeEventHandlerFactory() const override {
        return presentationChangeEventHandlerFactory_;
    }
    PresentationSources sources() const override { return sources_; }
    // Not null unless setLogger stored null, since the constructor puts an AppLogger in place of a
    // null argument.
    std::shared_ptr<LoggerProtocol> logger() const override { return logger_; }
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const override { return feedbackHandler_; }
    std::shared_ptr<ConnectionManagerProtocol> connectionManager() const override { return connectionManager_; }
    // Defaults to an ObserverApplicationManager in the constructor; the setter can still store
    // null.
    std::shared_ptr<const ObserverApplicationManagerProtocol> observerApplicationManager() const override {
        return observerApplicationManager_;
    }

    // noObserverMode is set by the initializer only.
    void setObserverApplicationManager(std::shared_ptr<const ObserverApplicationManagerProtocol> value) {
        // Each setter stores the value as given: null here does not bring back the default the
        // constructor would have chosen.
        observerApplicationManager_ = std::move(value);
    }
    void setConnectionManager(std::shared_ptr<ConnectionManagerProtocol> value) { connectionManager_ = std::move(value); }
    void setWindowSetFactory(std::shared_ptr<const WindowSetFactoryProtocol> value) {
        windowSetFactory_ = std::move(value);
    }
    void setSpecsParserFactory(std::shared_ptr<const SpecsParserFactoryProtocol> value) {
        specsParserFactory_ = std::move(value);
    }
    void setPresentationChangeEventHandlerFactory(
        std::shared_ptr<const PresentationChangeEventHandlerFactoryProtocol> value) {
        presentationChangeEventHandlerFactory_ = std::move(value);
    }
    void setLogger(std::shared_ptr<LoggerProtocol> value) { logger_ = std::move(value); }
    void setErrorHandler(std::shared_ptr<ErrorHandlerProtocol> value) { errorHandler_ = std::move(value); }
    void setUserNotificationManagerFactory(std::shared_ptr<const UserNotificationManagerFactoryProtocol> value) {
        userNotificationManagerFactory_ = std::move(value);
    }
    void setSources(PresentationSources value) { sources_ = std::move(value); }
    void setPollSpecificationsExtensionParsers(PollSpecificationsExtensionParsers value) {
        pollSpecificationsExtensionParsers_ = std::move(value);
    }
    void setFeedbackHandler(std::shared_ptr<FeedbackTicketHandlerProtocol> value) { feedbackHandler_ = std::move(value); }
    void setStatusController(std::shared_ptr<StatusMenuProtocol> value) { statusController_ = std::move(value); }
    void setUpdateManagerSpecification(std::optional<UpdateManagerSpecification> value) {
        updateManagerSpecification_ = std::move(value);
    }
    // Overrides the stored flag only; the cached answer in
    // skipApplicationFolderCheckFromCommandLine stays as it was, so a later configuration built
    // without the argument still sees the option.
    void setSkipApplicationFolderCheck(bool value) { skipApplicationFolderCheck_ = value; }
    void setNoErrorCheckUpdate(bool value) { noErrorCheckUpdate_ = value; }

private:
    // Declaration order is initialisation order, and the constructor's initialiser list follows
    // it; keep the two in step when adding a member, so the list still reads in the order it runs.
    std::shared_ptr<const ObserverApplicationManagerProtocol> observerApplicationManager_;
    std::shared_ptr<ConnectionManagerProtocol> connectionManager_;
    bool noObserverMode_;
    std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory_;
    std::shared_ptr<const SpecsParserFactoryProtocol> specsParserFactory_;
    std::shared_ptr<const PresentationChangeEventHandlerFactoryProtocol> presentationChangeEventHandlerFactory_;
    std::shared_ptr<LoggerProtocol> logger_;
    std::shared_ptr<ErrorHandlerProtocol> errorHandler_;
    std::shared_ptr<const UserNotificationManagerFactoryProtocol> userNotificationManagerFactory_;
    // Empty when the constructor gets none; the default configuration passes
    // defaultPresentationSources().
    PresentationSources sources_;
    PollSpecificationsExtensionParsers pollSpecificationsExtensionParsers_;
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler_;
    std::shared_ptr<StatusMenuProtocol> statusController_;
    std::optional<UpdateManagerSpecification> updateManagerSpecification_;
    // Both flags are fixed at construction unless a setter changes them; reading them never
    // rescans the arguments.
    bool skipApplicationFolderCheck_;
    bool noErrorCheckUpdate_;
};

} // namespace velmora
