#pragma once
// A poll-page extension: it may change the poll page URL and may take an input event, so that the
// event becomes no slide-show command. Asked on the main thread.
namespace platform {
class Event;
class Object;
class UrlComponents;
} // namespace platform

namespace velmora {

class PollSpecificationsProtocol;

class PollSpecificationsExtensionProtocol {
public:
    PollSpecificationsExtensionProtocol() = default;
    PollSpecificationsExtensionProtocol(const PollSpecificationsExtensionProtocol&) = delete;
    PollSpecificationsExtensionProtocol& operator=(const PollSpecificationsExtensionProtocol&) = delete;
    virtual ~PollSpecificationsExtensionProtocol() = default;

    // True when this extension takes the event. sender may be null.
    virtual bool specifications(const PollSpecificationsProtocol& specifications, const platform::Event& respondsToEvent,
                                const platform::Object* sender) const = 0;
    // The poll page's URL components, changed or not.
    virtual platform::UrlComponents modifyingUrlComponents(platform::UrlComponents components) const = 0;
};

} // namespace velmora
