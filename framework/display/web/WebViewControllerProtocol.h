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
    // Whether the poll page may see input through its script hooks: once its main document has
    // loaded (before that the loading page shows and input acts as on a page without hooks), and
    // only while its hooks answer in time. Main thread.
    virtual bool pageHooksAnswer() const = 0;
};

} // namespace velmora
