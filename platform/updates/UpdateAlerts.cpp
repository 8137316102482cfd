/*
 * Shows the modal alerts of an update check. Each one goes through show, which sets the header's
 * message constant, an informative text built from the application name and versions, and a style,
 * then blocks in runModal until it is dismissed.
 */
#include "platform/updates/UpdateAlerts.h"

#include "platform/appkit/Alert.h"
#include "platform/foundation/Error.h"

namespace platform::UpdateAlerts {

namespace {

void show(const char* message, std::string informative, Alert::Style style) {
    Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(std::move(informative));
    alert.setAlertStyle(style);
    alert.runModal();
}

} // namespace

void showUpdateFound(const std::string& application, const std::string& updateVersion,
                     const std::string& installedVersion) {
    // For example "Editor 2.0 is available; you have 1.5."
    show(updateFoundMessage, application + " " + updateVersion + " is available; you have " + installedVersion + ".",
         Alert::Style::informational);
}

void showUpToDate(const std::string& application, const std::string& installedVersion) {
    show(upToDateMessage, application + " " + installedVersion + " is the newest version available.",
         Alert::Style::informational);
}

// Errors use the warning style and show the error's localized description.
void showError(const Error& error) { show(errorMessage, error.localizedDescription(), Alert::Style::warning); }

} // namespace platform::UpdateAlerts
