#pragma once
// The platform exception (name, reason, user information) and the process-wide hook for
// exceptions nobody caught. Whoever runs work on behalf of the application (the main loop)
// passes an Exception that escaped it to uncaughtExceptionHandler() when one is installed.
// Any thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <exception>
#include <functional>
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

} // namespace platform
