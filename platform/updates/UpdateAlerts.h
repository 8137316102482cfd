#pragma once
// The alerts an update check shows on the desktop. Their message texts are what people and
// scenario traces look for. Main thread.
#include <string>

namespace platform {

class Error;

namespace UpdateAlerts {

inline constexpr const char* updateFoundMessage = "update found";
inline constexpr const char* upToDateMessage = "up to date";
inline constexpr const char* errorMessage = "update error";

void showUpdateFound(const std::string& application, const std::string& updateVersion,
                     const std::string& installedVersion);
void showUpToDate(const std::string& application, const std::string& installedVersion);
void showError(const Error& error);

} // namespace UpdateAlerts

} // namespace platform
