#pragma once
// A user notification (a banner): texts, buttons and user information. The center sets its
// activation type when the user clicks it. Main thread only.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform {

enum class UserNotificationActivationType : int {
    none = 0,
    contentsClicked = 1,
    actionButtonClicked = 2,
    replied = 3,
    additionalActionClicked = 4,
};

class UserNotification : public Object {
public:
    static constexpr const char* defaultSoundName = "DefaultSoundName";

    UserNotification() = default;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& subtitle() const { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }
    const std::optional<std::string>& soundName() const { return soundName_; }
    void setSoundName(std::optional<std::string> name) { soundName_ = std::move(name); }

    // Buttons: the action button is shown when hasActionButton (default true; title "Show" unless
    // set); the other button closes the banner (title "Close" unless set).
    bool hasActionButton() const { return hasActionButton_; }
    void setHasActionButton(bool has) { hasActionButton_ = has; }
    const std::string& actionButtonTitle() const { return actionButtonTitle_; }
    void setActionButtonTitle(std::string title) { actionButtonTitle_ = std::move(title); }
    const std::string& otherButtonTitle() const { return otherButtonTitle_; }
    void setOtherButtonTitle(std::string title) { otherButtonTitle_ = std::move(title); }

    const std::optional<Dictionary>& userInfo() const { return userInfo_; }
    void setUserInfo(std::optional<Dictionary> userInfo) { userInfo_ = std::move(userInfo); }
    // The center assigns one on delivery when none is set.
    const std::optional<std::string>& identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }

    UserNotificationActivationType activationType() const { return activationType_; }
    // Whether the banner was shown (not only delivered).
    bool isPresented() const { return presented_; }

private:
    friend class UserNotificationCenter;

    std::string title_;
    std::string subtitle_;
    std::string informativeText_;
    std::optional<std::string> soundName_;
    bool hasActionButton_ = true;
    std::string actionButtonTitle_ = "Show";
    std::string otherButtonTitle_ = "Close";
    std::optional<Dictionary> userInfo_;
    std::optional<std::string> identifier_;
    UserNotificationActivationType activationType_ = UserNotificationActivationType::none;
    bool presented_ = false;
};

} // namespace platform
