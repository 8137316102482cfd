#pragma once
// One load of a URL session. Made suspended; resume() starts it (later calls do nothing);
// cancel() ends it with cancelled (-999) unless it has already completed. Exactly one
// completion is delivered, on the session's delegate queue, whatever the calls. Any thread.
#include "platform/network/UrlRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class UrlSession;

class UrlSessionDataTask : public std::enable_shared_from_this<UrlSessionDataTask> {
public:
    enum class State { suspended, running, canceling, completed };

    virtual ~UrlSessionDataTask() = default;
    virtual void resume() = 0;
    virtual void cancel() = 0;
    virtual State state() const = 0;
    virtual const UrlRequest& originalRequest() const = 0;
    virtual std::uint64_t taskIdentifier() const = 0;
};

} // namespace platform
