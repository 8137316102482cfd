#pragma once
// One load of a frame: the request it was made for, and once it committed, the response, the
// page's text and title. Main thread only.
#include "platform/foundation/Object.h"
#include "platform/network/HttpUrlResponse.h"
#include "platform/network/UrlRequest.h"

#include <optional>
#include <string>

namespace platform {

class WebDataSource : public Object {
public:
    explicit WebDataSource(UrlRequest request) : request_(std::move(request)) {}

    const UrlRequest& request() const { return request_; }
    const std::optional<HttpUrlResponse>& response() const { return response_; }
    // The main frame's page text; empty for a child frame, whose body is not kept once read.
    const std::string& data() const { return data_; }
    // The text of the page's <title>; empty when it has none.
    const std::string& pageTitle() const { return pageTitle_; }

private:
    friend class WebFrame;
    UrlRequest request_;
    std::optional<HttpUrlResponse> response_;
    std::string data_;
    std::string pageTitle_;
};

} // namespace platform
