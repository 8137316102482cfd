#pragma once
// The feedback form's visible state in one line, for the trace: the mode, which parts show, each
// field's judgement, error text and background, whether the send buttons are enabled and whether
// the window's close button shows, and whether a posted request is under way. Main thread only.
#include <string>

namespace velmora {

class SendFeedbackViewController;

struct FeedbackFormDescription {
    FeedbackFormDescription() = delete;

    // For example: feedback form (user mode): showing user controls, progress; email valid
    // white, subject invalid light red "A subject ...", description unchecked; send disabled;
    // close button hidden
    static std::string describe(const SendFeedbackViewController& form);
};

} // namespace velmora
