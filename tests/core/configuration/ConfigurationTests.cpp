/*
 * Checks how ApplicationConfiguration fills in its members. The designated constructor, given null
 * for all nine collaborators, supplies defaults. Explicit boolean flags take precedence over
 * command-line switches. The shared default configuration is built once and starts the crash
 * reporter. The first two tests set the process arguments through ProcessInfo before constructing,
 * because the configuration reads its switches from them. ScratchStateHome points XDG_STATE_HOME
 * at a per-process temporary folder for the test that starts the monitoring services.
 */
#include "framework/core/logging/AppLogger.h"
#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/core/errors/ErrorHandler.h"
#include "framework/core/errors/LoggerErrorHandler.h"
#include "framework/core/observer/ObserverApplicationManager.h"

#include "framework/presentation/keynote/KeynoteSource.h"
#include "framework/presentation/powerpoint/PowerPointSource.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace velmora {
namespace {

// Reports of the monitoring services go to a folder of this test's own, removed afterwards.
class ScratchStateHome {
public:
    ScratchStateHome() {
        // The folder is created before XDG_STATE_HOME points at it. The last argument of setenv,
        // 1, overwrites any value already set.
        std::filesystem::create_directories(folder_);
        ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
    }
    ~ScratchStateHome() {
        // The error_code overload of remove_all reports a failed deletion into the ignored code,
        // so no exception can escape the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    // The process id in the folder name keeps separate test processes running at once from sharing
    // a folder. remove_all deletes the whole tree at scope exit.
    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("velmora-core-" + std::to_string(::getpid()));
};

// With null collaborators and no flags, the constructor supplies an observer manager, an AppLogger
// and a LoggerErrorHandler. It leaves the optional members empty or null.
// skipApplicationFolderCheck comes from the arguments set just above.
TEST(Configuration, DesignatedInitializerFillsTheDefaults) {
    platform::ProcessInfo::processInfo().setArguments({"/bin/velmora_mac_app", "--skipApplicationFolderCheck"});
    ApplicationConfiguration configuration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr);

    EXPECT_NE(std::dynamic_pointer_cast<const ObserverApplicationManager>(configuration.observerApplicationManager()),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AppLogger>(configuration.logger()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LoggerErrorHandler>(configuration.errorHandler()), nullptr);
    EXPECT_FALSE(configuration.noObserverMode());
    EXPECT_TRUE(configuration.skipApplicationFolderCheck());
    EXPECT_FALSE(configuration.noErrorCheckUpdate());
    EXPECT_TRUE(configuration.sources().empty());
    EXPECT_TRUE(configuration.pollSpecificationsExtensionParsers().empty());
    EXPECT_EQ(configuration.statusController(), nullptr);
    EXPECT_EQ(configuration.feedbackHandler(), nullptr);
    EXPECT_EQ(configuration.connectionManager(), nullptr);
    EXPECT_FALSE(configuration.updateManagerSpecification());

    // Reporting through the log starts no monitoring service.
    EXPECT_FALSE(platform::CrashReporter::shared()->isStarted());
    EXPECT_FALSE(platform::ErrorTracker::shared()->isOn());
}

// The three flags after the collaborators set noObserverMode on and the other two off, even though
// --noErrorCheckUpdate is in the arguments. The static command-line reader still sees that switch,
// so the instance value comes from the given flag.
TEST(Configuration, GivenFlagsWinOverTheCommandLine) {
    platform::ProcessInfo::processInfo().setArguments({"/bin/velmora_mac_app", "--noErrorCheckUpdate"});
    ApplicationConfiguration configuration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, true, false, false);
    EXPECT_TRUE(configuration.noObserverMode());
    EXPECT_FALSE(configuration.skipApplicationFolderCheck());
    EXPECT_FALSE(configuration.noErrorCheckUpdate());
    EXPECT_TRUE(ApplicationConfiguration::noErrorCheckUpdateFromCommandLine());
}

// Two calls return the same shared pointer. Building the configuration installs an ErrorHandler
// over the shared crash reporter, which is then started.
TEST(Configuration, DefaultIsBuiltOnceAndStartsTheServices) {
    ScratchStateHome stateHome;
    auto first = ApplicationConfiguration::defaultConfiguration();
    auto second = ApplicationConfiguration::defaultConfiguration();
    EXPECT_EQ(first, second);

    auto errorHandler = std::dynamic_pointer_cast<ErrorHandler>(first->errorHandler());
    ASSERT_NE(errorHandler, nullptr);
    EXPECT_EQ(errorHandler->crashReporter(), platform::CrashReporter::shared());
    EXPECT_TRUE(platform::CrashReporter::shared()->isStarted());

    EXPECT_NE(first->specsParserFactory(), nullptr);
    EXPECT_NE(first->presentationChangeEventHandlerFactory(), nullptr);
    EXPECT_NE(first->userNotificationManagerFactory(), nullptr);
    EXPECT_NE(first->connectionManager(), nullptr);
    EXPECT_FALSE(first->noObserverMode());
    EXPECT_NE(std::dynamic_pointer_cast<const ObserverApplicationManager>(first->observerApplicationManager()), nullptr);

    // Keynote is asked first on every tick.
    auto sources = first->sources();
    // Exactly two sources in a fixed order. The list compares equal, element by element, to what
    // defaultPresentationSources returns.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->metadata().identifier, KeynoteSource::bundleIdentifier);
    EXPECT_EQ(sources[1]->metadata().identifier, PowerPointSource::bundleIdentifier);
    EXPECT_EQ(sources, ApplicationConfiguration::defaultPresentationSources());
}

} // namespace
} // namespace velmora
