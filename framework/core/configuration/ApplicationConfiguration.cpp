/*
 * Builds the configuration from its constructor arguments, putting a default in place of each
 * left-out optional and of a null observer manager, logger or error handler, and reads launch
 * options from the process arguments. The two flag readers cache their answer in function-local
 * statics, so each scans the arguments at most once per process. The constructor calls a reader
 * only when its own flag is left out.
 */
#include "framework/core/configuration/ApplicationConfiguration.h"

#include "framework/core/logging/AppLogger.h"
#include "framework/core/configuration/CommandLineOption.h"
#include "framework/core/errors/LoggerErrorHandler.h"
#include "framework/core/observer/ObserverApplicationManager.h"

#include "platform/foundation/ProcessInfo.h"

namespace velmora {

// A passed value always wins over the command line: passing false for skipApplicationFolderCheck
// keeps the check on even when the option is present. The other collaborators are stored as given,
// null included.
ApplicationConfiguration::ApplicationConfiguration(
    std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory,
    std::shared_ptr<const SpecsParserFactoryProtocol> specsParserFactory,
    std::shared_ptr<const PresentationChangeEventHandlerFactoryProtocol> presentationChangeEventHandlerFactory,
    std::shared_ptr<const UserNotificationManagerFactoryProtocol> userNotificationManagerFactory,
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler,
    std::shared_ptr<ConnectionManagerProtocol> connectionManager,
    std::shared_ptr<const ObserverApplicationManagerProtocol> observerApplicationManager,
    std::shared_ptr<LoggerProtocol> logger, std::shared_ptr<ErrorHandlerProtocol> errorHandler,
    std::optional<bool> noObserverMode, std::optional<bool> skipApplicationFolderCheck,
    std::optional<bool> noErrorCheckUpdate, std::optional<PresentationSources> sources,
    std::optional<PollSpecificationsExtensionParsers> pollSpecificationsExtensionParsers,
    std::shared_ptr<StatusMenuProtocol> statusController,
    std::optional<UpdateManagerSpecification> updateManagerSpecification)
    : observerApplicationManager_(observerApplicationManager ? std::move(observerApplicationManager)
                                                             : std::make_shared<ObserverApplicationManager>()),
      connectionManager_(std::move(connectionManager)), noObserverMode_(noObserverMode.value_or(false)),
      windowSetFactory_(std::move(windowSetFactory)), specsParserFactory_(std::move(specsParserFactory)),
      presentationChangeEventHandlerFactory_(std::move(presentationChangeEventHandlerFactory)),
      logger_(logger ? std::move(logger) : std::make_shared<AppLogger>()),
      errorHandler_(errorHandler ? std::move(errorHandler) : std::make_shared<LoggerErrorHandler>()),
      userNotificationManagerFactory_(std::move(userNotificationManagerFactory)),
      sources_(sources ? std::move(*sources) : PresentationSources{}),
      pollSpecificationsExtensionParsers_(pollSpecificationsExtensionParsers ? std::move(*pollSpecificationsExtensionParsers)
                                                                             : PollSpecificationsExtensionParsers{}),
      feedbackHandler_(std::move(feedbackHandler)), statusController_(std::move(statusController)),
      updateManagerSpecification_(std::move(updateManagerSpecification)),
      skipApplicationFolderCheck_(skipApplicationFolderCheck ? *skipApplicationFolderCheck
                                                              : skipApplicationFolderCheckFromCommandLine()),
      noErrorCheckUpdate_(noErrorCheckUpdate ? *noErrorCheckUpdate : noErrorCheckUpdateFromCommandLine()) {}

std::optional<platform::Url> ApplicationConfiguration::defaultFeedURLProvider(
    const std::vector<std::string>& commandLine) {
    // The option needs a following argument, so the last one is never taken.
    for (std::size_t index = 0; index + 1 < commandLine.size(); ++index) {
        // Only an exact match of the whole argument counts; a value joined to the option in the
        // same argument is not looked at.
        if (commandLine[index] != CommandLineOption::feedURL) continue;
        // An unparsable value does not end the search: the loop goes on, and a later "-feedurl"
        // followed by a parsable URL is returned.
        if (auto url = platform::Url::parse(commandLine[index + 1])) return url;
    }
    // Also reached for an empty list or a list with a single argument.
    return std::nullopt;
}

bool ApplicationConfiguration::skipApplicationFolderCheckFromCommandLine() {
    // Initialised on the first call only, thread-safely as C++ guarantees for local statics; later
    // calls return that first answer.
    static const bool present = CommandLineOption::isPresent(platform::ProcessInfo::processInfo().arguments(),
                                                             CommandLineOption::skipApplicationFolderCheck);
    return present;
}

bool ApplicationConfiguration::noErrorCheckUpdateFromCommandLine() {
    // Same caching as the reader above, for the update-error option.
    static const bool present = CommandLineOption::isPresent(platform::ProcessInfo::processInfo().arguments(),
                                                             CommandLineOption::noErrorCheckUpdate);
    return present;
}

} // namespace velmora
