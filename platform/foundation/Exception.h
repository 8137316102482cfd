#pragma once
// The platform exception (name, reason, user information) and the process-wide hook for
// exceptions nobody caught. An exception that escapes a block on the main queue or on any
// dispatch queue goes to handleUncaughtException(): the installed handler hears of it, then the
// "NSApplicationCrashOnExceptions" setting (true unless set otherwise) decides whether the
// process ends as a crash or logs the exception and goes on.
// Any thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Exception : public Object, public std::exception {
public:
    Exception(std::string name, std::string reason, Dictionary userInfo = {});

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const Dictionary& userInfo() const { return userInfo_; }

    // As the platform renders an exception: its reason.
    std::string description() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    Dictionary userInfo_;
};

using UncaughtExceptionHandler = std::function<void(const Exception&)>;

// Installs (or, with an empty function, removes) the process's handler.
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);
// The installed handler; empty when there is none. A copy, safe to call without any lock.
UncaughtExceptionHandler uncaughtExceptionHandler();

// What runs work for the application does with an exception nobody caught: hands it to the
// installed handler (anything that is no Exception as an Exception named after its type, with
// its what() as the reason), then, when exceptions crash the application, ends the process
// abnormally (std::terminate with the exception current, so crash handlers record it);
// otherwise writes it to standard error and returns. `crashOnExceptions` none: the setting decides.
void handleUncaughtException(std::exception_ptr exception, std::optional<bool> crashOnExceptions = std::nullopt);

// The setting behind the decision above: "NSApplicationCrashOnExceptions" of the standard
// settings, true when it is missing or no Boolean.
bool crashesOnExceptions();

} // namespace platform
