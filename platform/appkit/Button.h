#pragma once
// A push button (or check box): a title, an on/off state, and a click that sends its action.
// Interface files make it as "Button" with "title" and "state" (0 off, 1 on). Main thread only.
#include "platform/appkit/Control.h"

#include <string>

namespace platform {

class Button : public Control {
public:
    static constexpr int offState = 0;
    static constexpr int onState = 1;

    explicit Button(Rect frame = {}, std::string title = {}) : Control(frame), title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }

    // A click by the user or by code: sends the action when the button is enabled and shown
    // (neither it nor a superview hidden). Returns whether the action was sent and performed.
    bool performClick(const std::shared_ptr<Object>& sender);
    // A left click on the button clicks it.
    void mouseDown(const std::shared_ptr<Event>& event) override;

    void applyInterfaceAttributes(const Dictionary& attributes) override;

private:
    std::string title_;
    int state_ = offState;
};

} // namespace platform
