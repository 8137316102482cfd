#pragma once
// What the notes of one slide ask for: the poll page to show and which input events its
// extensions take. Used on the main thread.
#include "platform/foundation/Url.h"

#include <optional>

namespace platform {
class Event;
class Object;
} // namespace platform

namespace velmora {

class PollSpecificationsProtocol {
public:
    PollSpecificationsProtocol() = default;
    PollSpecificationsProtocol(const PollSpecificationsProtocol&) = delete;
    PollSpecificationsProtocol& operator=(const PollSpecificationsProtocol&) = delete;
    virtual ~PollSpecificationsProtocol() = default;

    // True when an extension takes the event. sender may be null.
    virtual bool respondsToEvent(const platform::Event& event, const platform::Object* sender) const = 0;
    // The poll page. None only when the slides service base URL setting was refused.
    virtual std::optional<platform::Url> url() const = 0;
};

} // namespace velmora
