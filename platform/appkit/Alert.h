#pragma once
// A modal alert: a message, informative text and buttons (the first is the default; without any,
// an "OK" button). runModal() shows it on the desktop, which answers at once. Main thread only.
#include "platform/foundation/Object.h"

#include <string>
#include <vector>

namespace platform {

using ModalResponse = long;

class Alert : public Object {
public:
    static constexpr ModalResponse firstButtonReturn = 1000;
    static constexpr ModalResponse secondButtonReturn = 1001;
    static constexpr ModalResponse thirdButtonReturn = 1002;

    enum class Style { warning = 0, informational = 1, critical = 2 };

    Alert() = default;

    const std::string& messageText() const { return messageText_; }
    void setMessageText(std::string text) { messageText_ = std::move(text); }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }
    Style alertStyle() const { return style_; }
    void setAlertStyle(Style style) { style_ = style; }

    void addButton(std::string title) { buttons_.push_back(std::move(title)); }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }

    // firstButtonReturn + the index of the button chosen.
    ModalResponse runModal();

private:
    std::string messageText_;
    std::string informativeText_;
    Style style_ = Style::warning;
    std::vector<std::string> buttons_;
};

} // namespace platform
