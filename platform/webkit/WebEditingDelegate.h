#pragma once
// What a web view asks before its selection changes, on the main thread.
#include "platform/webkit/DomRange.h"

#include <optional>

namespace platform {

class WebView;

class WebEditingDelegate {
public:
    virtual ~WebEditingDelegate() = default;

    // Whether the selection may change from `current` to `proposed` (none = no selection).
    // Allowed unless overridden.
    virtual bool shouldChangeSelectedDOMRange(WebView& /*webView*/, const std::optional<DomRange>& /*current*/,
                                              const std::optional<DomRange>& /*proposed*/, SelectionAffinity /*affinity*/,
                                              bool /*stillSelecting*/) {
        return true;
    }
};

} // namespace platform
