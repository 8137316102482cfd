#pragma once
// Data tasks over the URL loading system (UrlLoader). Each session owns a serial delegate
// queue; every completion runs there, exactly once per task. Loads run on worker threads.
// A session keeps itself and its tasks alive until their completions have run. Any thread.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/network/HttpUrlResponse.h"
#include "platform/network/UrlSessionDataTask.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class UrlSession : public std::enable_shared_from_this<UrlSession> {
public:
    // data and response are set together on success (a non-2xx status is a success of the
    // transport); error alone on failure.
    using Completion = std::function<void(std::optional<std::string> data, std::optional<HttpUrlResponse> response,
                                          std::optional<Error> error)>;

    // The process-wide session, made on first use.
    static std::shared_ptr<UrlSession> shared();
    // A session whose completions run on `delegateQueue`; a new serial queue when null.
    static std::shared_ptr<UrlSession> make(std::shared_ptr<DispatchQueue> delegateQueue = nullptr);

    virtual ~UrlSession() = default;
    virtual std::shared_ptr<UrlSessionDataTask> dataTask(UrlRequest request, Completion completion) = 0;
    virtual std::shared_ptr<DispatchQueue> delegateQueue() const = 0;

protected:
    UrlSession() = default;
};

} // namespace platform
