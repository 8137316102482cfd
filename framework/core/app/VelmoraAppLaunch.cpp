// Start-up of the application: the launch and terminate observers, the choice between main
// instance, observer process and quitting, and the launch of the main instance.
#include "framework/core/app/VelmoraApp.h"

#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/core/configuration/CommandLineOption.h"
#include "framework/core/app/ApplicationObservers.h"
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/app/LaunchPath.h"
#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/observer/ObserverApp.h"
#include "framework/core/app/QuitRequestDelegate.h"
#include "framework/core/app/VelmoraBundles.h"
#include "framework/core/app/VelmoraPresentationHost.h"

#include "framework/presentation/host/PresentationHost.h"
#include "framework/presentation/model/VelmoraKeys.h"
#include "framework/presentation/parsing/SlidesServiceBaseURL.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/InstanceRole.h"
#include "platform/appkit/LaunchTurn.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MoveToApplications.h"

#include <optional>

namespace velmora {

std::int32_t VelmoraApp::initialize() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<ApplicationObservers::Token> tokens;
    // Both are posted on the main thread. Delivered at once rather than on a later turn, so the
    // will-terminate handler still runs before the application exits.
    tokens.push_back(center.addObserver(platform::Application::didFinishLaunchingNotification, nullptr, nullptr,
                                        [](const platform::Notification& note) { applicationDidFinishLaunching(note); }));
    tokens.push_back(center.addObserver(platform::Application::willTerminateNotification, nullptr, nullptr,
                                        [](const platform::Notification& note) { applicationWillTerminate(note); }));
    ApplicationObservers::shared().append(tokens);
    return platform::Application::shared()->run();
}

void VelmoraApp::applicationDidFinishLaunching(const platform::Notification& notification) {
    // Without a bundle identifier no other instance can be told apart, so none is counted.
    // Otherwise the count and the role it gives are one turn in the registry: launches at the same
    // moment decide one after the other, and each sees the roles taken before it.
    const auto identifier = platform::Bundle::main()->identifier();
    std::optional<platform::LaunchTurn> turn;
    if (identifier) turn.emplace(*identifier, std::string(CommandLineOption::observerMode));
    const auto others = turn ? turn->others().size() : 0;

    const auto path =
        LaunchPath::choose(platform::ProcessInfo::processInfo().arguments(), others, turn && turn->launcherEnded());
    std::shared_ptr<platform::RunningApplication> watched;
    if (turn) {
        if (path.observerMode) watched = instanceToWatch(*turn);
        turn->settle(path.requestsTermination ? platform::InstanceRole::quitting
                     : path.observerMode      ? platform::InstanceRole::observer
                                              : platform::InstanceRole::main);
        turn.reset();
    }
    // Delivered later through the main loop; the rest of this handler still runs.
    if (path.requestsTermination) platform::RunningApplication::current()->terminate();
    if (path.observerMode) {
        ObserverApp::launch(notification, watched);
        return;
    }
    launch(notification, nullptr);
}

std::shared_ptr<platform::RunningApplication> VelmoraApp::instanceToWatch(const platform::LaunchTurn& turn) {
    // The main instance that launched this observer, even when it has asked to quit: it ends its
    // observer before it goes.
    if (auto launcher = turn.launcher()) return launcher;
    for (const auto& other : turn.others())
        if (other.application && other.role == platform::InstanceRole::main) return other.application;
    for (const auto& other : turn.others())
        if (other.application) return other.application;
    return nullptr;
}

const platform::Dictionary& VelmoraApp::registeredDefaults() {
    static const auto* defaults = new platform::Dictionary{
        {"timerInterval", 0.5},
        {"postActivateDelay", 1.0},
        {"NSApplicationCrashOnExceptions", true},
        {"keyNotePresenterViewTolerance", 5.0 / 255.0},
    };
    return *defaults;
}

const platform::Dictionary& VelmoraApp::stageBuildDictionary() {
    static const auto* dictionary = new platform::Dictionary(
        platform::VersionInformation::stageBuildDictionary(*VelmoraBundles::framework()));
    return *dictionary;
}

const platform::VersionInformation& VelmoraApp::version() {
    static const auto* version = new platform::VersionInformation(platform::VersionInformation::fromBundle(
        *VelmoraBundles::framework(), stageBuildDictionary(), "autorevision"));
    return *version;
}

void VelmoraApp::launch(const platform::Notification&,
                        std::shared_ptr<const ApplicationConfigurationProtocol> withConfiguration) {
    auto configuration = withConfiguration ? std::move(withConfiguration) : ApplicationConfiguration::defaultConfiguration();

    platform::UserDefaults::standard()->registerDefaults(registeredDefaults());

    if (!configuration->skipApplicationFolderCheck()) platform::MoveToApplications::offerIfNeeded();

    platform::Application::shared()->setActivationPolicy(platform::ApplicationActivationPolicy::accessory);

    publishShared(make(*configuration));
    // Signals and the desktop's quit request quit through the application object, observer first.
    platform::Application::shared()->setDelegate(QuitRequestDelegate::shared());
    // Presentation tracking finds the logger and the monitor through this.
    PresentationHost::registerHost(std::make_shared<VelmoraPresentationHost>());
    auto app = shared();

    if (auto logger = app->logger()) {
        const auto& sender = dynamic_cast<const platform::Object&>(*app);
        logger->log(LogLevel::debug, sender,
                    "launched Velmora v." + version().version() + " (" + version().fullVersion() + ")");
        // A refused slides service origin leaves polls off; say so once, at start.
        SlidesServiceBaseURL::logRefusal(*logger);
    }
    if (auto errorHandler = app->errorHandler())
        errorHandler->breadcrumb(VelmoraKeys::applicationURL, platform::Value(platform::Bundle::main()->url()));

    app->begin();
}

void VelmoraApp::applicationWillTerminate(const platform::Notification&) {
    ApplicationObservers::shared().removeAll(platform::NotificationCenter::defaultCenter());
}

} // namespace velmora
