#pragma once
// A menu item that opens a web page in the user's browser. Main thread.
#include "framework/interface/menu/MenuItem.h"
#include "platform/foundation/Url.h"

#include <optional>

namespace velmora {

class URLMenuItem : public MenuItem {
public:
    // A text that does not parse leaves no URL; the item then opens nothing.
    URLMenuItem(std::string title, std::string keyEquivalent, const std::string& urlString);

    const std::optional<platform::Url>& url() const { return url_; }

    void actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) override;

private:
    std::optional<platform::Url> url_;
};

} // namespace velmora
