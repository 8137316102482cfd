/*
 * Builds the observer process's real collaborators: a logger, an error handler over the shared
 * crash reporter, analytics and error tracker, a helpdesk client over the main bundle's settings,
 * and three closures for opening the crash-mode form, launching the main bundle and listing its
 * other instances. The closures capture nothing and look up the main bundle each time they run,
 * not when standard() is called.
 */
#include "framework/core/observer/ObserverAppServices.h"

#include "framework/core/errors/ErrorHandler.h"
#include "framework/core/logging/AppLogger.h"
#include "framework/core/observer/ObserverApplicationManager.h"
#include "framework/interface/feedback/SendFeedbackViewController.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"
#include "framework/interface/helpdesk/HelpdeskSettings.h"
#include "framework/interface/helpdesk/JsonEncoder.h"

#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/WindowController.h"
#include "platform/appkit/Workspace.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"

namespace velmora {

ObserverAppServices ObserverAppServices::standard() {
    ObserverAppServices services;
    services.logger = std::make_shared<AppLogger>();
    // Built after the logger and before the helpdesk client, keeping the order the header
    // describes.
    services.errorHandler = std::make_shared<ErrorHandler>(platform::CrashReporter::shared(),
                                                           platform::Analytics::shared(), platform::ErrorTracker::shared());
    services.feedbackHandler =
        std::make_shared<FreshdeskFeedbackHandler>(std::make_shared<const JsonEncoder>(), HelpdeskSettings::fromMainBundle());
    // Returns whatever window controller the form hands back, null included, for the caller to
    // keep.
    services.openCrashForm = [] {
        return SendFeedbackViewController::openFeedbackWindow(FeedbackMode::crashInitiated, nullptr);
    };
    // Asks for an asynchronous, visible launch of a new instance, so the main application starts
    // beside this observer instead of activating a running copy; a process without a main bundle
    // gets null.
    services.launchMainApplication = [](const std::vector<std::string>& arguments,
                                        std::optional<platform::Error>* error) -> std::shared_ptr<platform::RunningApplication> {
        const auto main = platform::Bundle::main();
        if (!main) return nullptr;
        return platform::Workspace::shared().launchApplication(
            main->url(), {.async = true, .hide = false, .newInstance = true}, arguments, error);
    };
    // Keeps only the non-null processes of our bundle identifier that pass isOwnBundleProcess, so
    // this process, ended ones and ones without a launch time are never listed or terminated.
    services.otherInstances = [] {
        std::vector<std::shared_ptr<platform::RunningApplication>> others;
        const auto main = platform::Bundle::main();
        const auto identifier = main ? main->identifier() : std::nullopt;
        // Without an identifier no other instance can be told apart: none is touched.
        if (!identifier) return others;
        for (auto& running : platform::RunningApplication::runningApplications(*identifier))
            if (running && ObserverApplicationManager::isOwnBundleProcess(*running)) others.push_back(running);
        return others;
    };
    return services;
}

} // namespace velmora
