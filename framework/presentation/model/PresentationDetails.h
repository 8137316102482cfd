#pragma once
// The presentation file a slide belongs to; the URL is none when the application did not report one.
#include "platform/foundation/Url.h"

#include "platform/foundation/Object.h"

#include <optional>

namespace velmora {

// An Object so that it can travel in a notification's user information.
class PresentationDetailsProtocol : public platform::Object {
public:
    virtual std::optional<platform::Url> url() const = 0;
};

class PresentationDetails final : public PresentationDetailsProtocol {
public:
    explicit PresentationDetails(std::optional<platform::Url> url) : url_(std::move(url)) {}

    std::optional<platform::Url> url() const override { return url_; }

private:
    const std::optional<platform::Url> url_;
};

} // namespace velmora
