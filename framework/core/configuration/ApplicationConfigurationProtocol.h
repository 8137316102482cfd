#pragma once
// The composition root as the application object reads it: every long-lived collaborator and
// flag of the main instance. Read-only; any thread.
#include "framework/presentation/parsing/PollSpecificationsExtensionParserProtocol.h"
#include "framework/presentation/source/PresentationSource.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class ConnectionManagerProtocol;
class ErrorHandlerProtocol;
class FeedbackTicketHandlerProtocol;
class LoggerProtocol;
class ObserverApplicationManagerProtocol;
class PresentationChangeEventHandlerFactoryProtocol;
class SpecsParserFactoryProtocol;
class StatusMenuProtocol;
class UpdateConfigurationRequestProtocol;
class UpdateManagerFactoryProtocol;
class UpdateManagerProtocol;
class UserNotificationManagerFactoryProtocol;
class WindowSetFactoryProtocol;

// How the update manager is made: a factory and the request for its configuration.
struct UpdateManagerSpecification {
    std::shared_ptr<const UpdateManagerFactoryProtocol> factory;
    std::shared_ptr<const UpdateConfigurationRequestProtocol> request;
};

class ApplicationConfigurationProtocol {
public:
    virtual ~ApplicationConfigurationProtocol() = default;
    ApplicationConfigurationProtocol(const ApplicationConfigurationProtocol&) = delete;
    ApplicationConfigurationProtocol& operator=(const ApplicationConfigurationProtocol&) = delete;

    virtual std::shared_ptr<ErrorHandlerProtocol> errorHandler() const = 0;
    virtual std::shared_ptr<StatusMenuProtocol> statusController() const = 0;  // null: none
    virtual std::optional<UpdateManagerSpecification> updateManagerSpecification() const = 0;
    virtual bool noObserverMode() const = 0;
    virtual std::shared_ptr<const UserNotificationManagerFactoryProtocol> userNotificationManagerFactory() const = 0;
    virtual bool skipApplicationFolderCheck() const = 0;
    virtual bool noErrorCheckUpdate() const = 0;
    virtual std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory() const = 0;
    virtual PollSpecificationsExtensionParsers pollSpecificationsExtensionParsers() const = 0;
    virtual std::shared_ptr<const SpecsParserFactoryProtocol> specsParserFactory() const = 0;
    virtual std::shared_ptr<const PresentationChangeEventHandlerFactoryProtocol>
    presentationChangeEventHandlerFactory() const = 0;
    virtual PresentationSources sources() const = 0;
    virtual std::shared_ptr<LoggerProtocol> logger() const = 0;
    virtual std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const = 0;  // null: none
    virtual std::shared_ptr<ConnectionManagerProtocol> connectionManager() const = 0;    // null: none
    virtual std::shared_ptr<const ObserverApplicationManagerProtocol> observerApplicationManager() const = 0;

    // A new update manager from the update specification on every call; null without one. Main thread.
    std::shared_ptr<UpdateManagerProtocol> updateManager() const;

protected:
    ApplicationConfigurationProtocol() = default;
};

} // namespace velmora
