#pragma once
// How a web view presents its user interface, asked on the main thread. Every method keeps the
// web view's own behaviour unless overridden.
#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

namespace platform {

class MenuItem;
class WebView;

class WebUIDelegate {
public:
    virtual ~WebUIDelegate() = default;

    // The items of the context menu for the element under the pointer (a dictionary describing
    // it: "WebElementLinkURL", "WebElementFrame", ...). An empty list shows no menu.
    virtual std::vector<std::shared_ptr<MenuItem>> contextMenuItems(WebView& /*webView*/, const Dictionary& /*element*/,
                                                                    const std::vector<std::shared_ptr<MenuItem>>& defaultItems) {
        return defaultItems;
    }
};

} // namespace platform
