#pragma once
// The poll page's view controller as the JavaScript bridge reaches it.
#include <memory>

namespace platform {
class WebView;
}

namespace velmora {

class WebViewControllerProtocol {
public:
    WebViewControllerProtocol() = default;
    WebViewControllerProtocol(const WebViewControllerProtocol&) = delete;
    WebViewControllerProtocol& operator=(const WebViewControllerProtocol&) = delete;
    virtual ~WebViewControllerProtocol() = default;

    // The poll view; null when the outlet is not connected. Main thread.
    virtual std::shared_ptr<platform::WebView> webView() const = 0;
};

} // namespace velmora
