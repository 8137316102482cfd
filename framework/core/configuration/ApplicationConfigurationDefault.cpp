// The default composition root: the real implementations of every subsystem that is part of the
// application so far.
#include "framework/core/configuration/ApplicationConfiguration.h"

#include "framework/core/logging/AppLogger.h"
#include "framework/core/app/ConnectionManager.h"
#include "framework/core/errors/ErrorHandler.h"
#include "framework/core/observer/ObserverApplicationManager.h"
#include "framework/core/notifications/UserNotificationManager.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/display/web/JavaScriptEvaluator.h"
#include "framework/display/windowset/PresenterWindowFactory.h"
#include "framework/display/windowset/VelmoraWindowFactory.h"
#include "framework/display/windowset/WindowSetFactory.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"
#include "framework/interface/menu/StatusMenuController.h"
#include "framework/interface/updates/AppcastUpdateManagerFactory.h"
#include "framework/interface/updates/UpdateConfigurationRequest.h"
#include "framework/presentation/extensions/JavaScriptExtensionParser.h"
#include "framework/presentation/extensions/ManualTriggerExtensionParser.h"
#include "framework/presentation/keynote/KeynoteSource.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactory.h"
#include "framework/presentation/parsing/SpecsParserFactory.h"
#include "framework/presentation/powerpoint/PowerPointSource.h"
#include "framework/presentation/source/ApplicationPresentationSource.h"
#include "platform/appkit/StatusBar.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"

namespace velmora {

namespace {

// The manual trigger first: with both on a slide, it is asked first.
PollSpecificationsExtensionParsers defaultExtensionParsers() {
    return {std::make_shared<ManualTriggerExtensionParser>(),
            std::make_shared<JavaScriptExtensionParser>(JavaScriptExtensionParser::getManualTriggerCode,
                                                        std::make_shared<JavaScriptEvaluator>())};
}

// Borderless windows at the screen-saver level over the whole screen; windows that are neither
// the slides nor the presenter view get none.
std::shared_ptr<const WindowSetFactoryProtocol> defaultWindowSetFactory() {
    const auto presenterStoryboard = PresenterWindowFactory::defaultStoryboardSpecifications().actualStoryboard();
    return std::make_shared<WindowSetFactory>(WindowSetFactory::WindowFactories{
        {WindowClassification::presentationView,
         std::make_shared<VelmoraWindowFactory>(platform::Window::borderlessStyle, platform::Window::screenSaverLevelKey)},
        {WindowClassification::presenterView,
         std::make_shared<PresenterWindowFactory>(platform::Window::borderlessStyle, platform::Window::screenSaverLevelKey,
                                                  std::nullopt, StoryboardSpecifications::storyboard(presenterStoryboard))},
    });
}

// The feed follows the release stage of this build unless "-feedurl" names one.
UpdateManagerSpecification defaultUpdateManagerSpecification() {
    return {std::make_shared<AppcastUpdateManagerFactory>([] { return VelmoraApp::version().releaseStage(); }),
            std::make_shared<UpdateConfigurationRequest>(platform::Bundle::main(),
                                                         platform::ProcessInfo::processInfo().arguments(),
                                                         &ApplicationConfiguration::defaultFeedURLProvider)};
}

std::shared_ptr<const ApplicationConfigurationProtocol> makeDefaultConfiguration() {
    // Each collaborator in its own statement: the order of a call's arguments is unspecified, and
    // the first steps have effects outside the value.
    // First, so the monitoring services run before anything else is built.
    auto errorHandler = std::make_shared<ErrorHandler>(platform::CrashReporter::shared(), platform::Analytics::shared(),
                                                       platform::ErrorTracker::shared());
    // The status item and its menu, before any window factory loads an interface file.
    auto statusController = StatusMenuProtocol::controller<StatusMenuController>(platform::StatusBar::system());
    auto windowSetFactory = defaultWindowSetFactory();
    auto specsParserFactory = std::make_shared<SpecsParserFactory>();
    auto presentationChangeEventHandlerFactory = std::make_shared<PresentationChangeEventHandlerFactory>();
    auto userNotificationManagerFactory = std::make_shared<UserNotificationManagerFactory>();
    auto feedbackHandler =
        std::make_shared<FreshdeskFeedbackHandler>(std::make_shared<const JsonEncoder>(), HelpdeskSettings::fromMainBundle());
    auto connectionManager = std::make_shared<ConnectionManager>();
    auto observerApplicationManager = std::make_shared<ObserverApplicationManager>();
    auto logger = std::make_shared<AppLogger>();
    auto sources = ApplicationConfiguration::defaultPresentationSources();
    auto extensionParsers = defaultExtensionParsers();
    auto updateManagerSpecification = defaultUpdateManagerSpecification();

    return std::make_shared<ApplicationConfiguration>(
        std::move(windowSetFactory), std::move(specsParserFactory), std::move(presentationChangeEventHandlerFactory),
        std::move(userNotificationManagerFactory), std::move(feedbackHandler), std::move(connectionManager),
        std::move(observerApplicationManager), std::move(logger), std::move(errorHandler),
        /*noObserverMode*/ std::nullopt, /*skipApplicationFolderCheck*/ std::nullopt,
        /*noErrorCheckUpdate*/ std::nullopt, std::move(sources), std::move(extensionParsers), std::move(statusController),
        std::move(updateManagerSpecification));
}

} // namespace

std::shared_ptr<const ApplicationConfigurationProtocol> ApplicationConfiguration::defaultConfiguration() {
    // Leaked: monitor threads may still reach the collaborators while the process exits.
    static const auto* configuration =
        new std::shared_ptr<const ApplicationConfigurationProtocol>(makeDefaultConfiguration());
    return *configuration;
}

const PresentationSources& ApplicationConfiguration::defaultPresentationSources() {
    // Keynote first: the monitor asks the sources in this order on every tick.
    static const auto* sources = new PresentationSources{
        std::make_shared<ApplicationPresentationSource>(std::make_shared<KeynoteSource>(
            nullptr, ScriptingApplicationOpener{}, nullptr,
            [] {
                auto app = VelmoraApp::shared();
                return app ? app->errorHandler() : nullptr;
            })),
        std::make_shared<ApplicationPresentationSource>(std::make_shared<PowerPointSource>()),
    };
    return *sources;
}

} // namespace velmora
