#pragma once
// What a web view tells about the loads of its frames, on the main thread. Per frame and load:
// didStartProvisionalLoad, then didCommitLoad or didFailProvisionalLoad, then (after a commit)
// didFinishDocumentLoad once the frame's own document has loaded and its scripts have run, then
// didFinishLoad or didFailLoad. A frame finishes only after all of its child frames have
// finished or failed; its document load does not wait for them. Every method does nothing
// unless overridden.
#include "platform/foundation/Error.h"

#include <string>

namespace platform {

class WebFrame;
class WebView;

class WebFrameLoadDelegate {
public:
    virtual ~WebFrameLoadDelegate() = default;

    virtual void didStartProvisionalLoad(WebView& /*webView*/, WebFrame& /*frame*/) {}
    virtual void didCommitLoad(WebView& /*webView*/, WebFrame& /*frame*/) {}
    virtual void didReceiveTitle(WebView& /*webView*/, const std::string& /*title*/, WebFrame& /*frame*/) {}
    virtual void didFinishDocumentLoad(WebView& /*webView*/, WebFrame& /*frame*/) {}
    virtual void didFinishLoad(WebView& /*webView*/, WebFrame& /*frame*/) {}
    // The frame's provisionalDataSource() still names the request that failed.
    virtual void didFailProvisionalLoad(WebView& /*webView*/, const Error& /*error*/, WebFrame& /*frame*/) {}
    virtual void didFailLoad(WebView& /*webView*/, const Error& /*error*/, WebFrame& /*frame*/) {}
};

} // namespace platform
