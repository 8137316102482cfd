#pragma once
// An entry of a menu: a title, a key equivalent, an action (its selector name and what choosing
// it does), an optional hosted view, or a separator. With the menu's automatic enabling an item
// is enabled exactly when it has an action. Choosing an enabled item calls its action with the
// item as sender. Main thread only.
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Image;
class Menu;
class View;

class MenuItem : public Object, public std::enable_shared_from_this<MenuItem> {
public:
    using Handler = std::function<void(const std::shared_ptr<MenuItem>& sender)>;

    explicit MenuItem(std::string title = {}, std::string keyEquivalent = {});
    ~MenuItem() override;

    // A new separator item on every call.
    static std::shared_ptr<MenuItem> separatorItem();
    bool isSeparatorItem() const { return separator_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string keyEquivalent) { keyEquivalent_ = std::move(keyEquivalent); }

    // The selector name ("actionFromMenuItem:") and what choosing the item runs. A null handler
    // (or setting none) leaves the item without action.
    void setAction(std::string selectorName, Handler handler);
    void clearAction();
    const std::optional<std::string>& action() const { return action_; }
    bool hasAction() const { return static_cast<bool>(handler_); }
    // Who handles the action; kept without ownership, for those who ask.
    std::shared_ptr<Object> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<Object> target) { target_ = std::move(target); }

    // With automatic enabling (the default for items in a menu): whether it has an action;
    // otherwise the flag set here.
    bool isEnabled() const;
    void setEnabled(bool enabled);

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    std::shared_ptr<View> view() const { return view_; }
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

    // The menu holding the item; null when none.
    std::shared_ptr<Menu> menu() const { return menu_.lock(); }

    // Runs the action when the item is enabled; false otherwise.
    bool performAction();

private:
    friend class Menu;
    void setMenu(const std::shared_ptr<Menu>& menu) { menu_ = menu; }

    std::string title_;
    std::string keyEquivalent_;
    std::optional<std::string> action_;
    Handler handler_;
    std::weak_ptr<Object> target_;
    bool enabled_ = true;
    bool separator_ = false;
    std::shared_ptr<Image> image_;
    std::shared_ptr<View> view_;
    std::weak_ptr<Menu> menu_;
};

} // namespace platform
