#pragma once
// A view that sends an action message to a target when the user acts on it: the action is a
// selector name ("submitAction:") that the target performs through Responder::tryToPerform.
// The target is kept without ownership. Interface files: "enabled": bool, "action": selector;
// the storyboard connects the target (the scene's owner, or the element named by "target").
// Main thread only.
#include "platform/appkit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Control : public View {
public:
    explicit Control(Rect frame = {}) : View(frame) {}

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }

    std::shared_ptr<Object> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<Object> target) { target_ = std::move(target); }
    const std::optional<std::string>& action() const { return action_; }
    void setAction(std::optional<std::string> selector) { action_ = std::move(selector); }

    // Sends the action to the target with this control as sender. False when there is no action,
    // no target, the target is not a responder or does not know the selector.
    bool sendAction();

    void applyInterfaceAttributes(const Dictionary& attributes) override;

private:
    bool enabled_ = true;
    std::weak_ptr<Object> target_;
    std::optional<std::string> action_;
};

} // namespace platform
