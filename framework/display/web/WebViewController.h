#pragma once
// The poll page's view controller: two web views, the local loading page lying over the poll
// page until a frame of the poll page has finished. From then on a local event monitor offers
// every left click, right click and key press the application receives to the poll window; an
// event that became an action is swallowed. The page gets no context menu and no selection; a
// page that fails to load is reported with the URL that failed. Made only by the "Main"
// storyboard's scene "WebViewController". Main thread only.
#include "framework/display/web/WebViewControllerProtocol.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/Url.h"
#include "platform/webkit/WebEditingDelegate.h"
#include "platform/webkit/WebFrameLoadDelegate.h"
#include "platform/webkit/WebUIDelegate.h"
#include "platform/webkit/WebView.h"

#include <memory>
#include <optional>

namespace velmora {

class VelmoraWindow;

class WebViewController final : public platform::ViewController,
                                public WebViewControllerProtocol,
                                public platform::WebFrameLoadDelegate,
                                public platform::WebUIDelegate,
                                public platform::WebEditingDelegate {
public:
    WebViewController() = default;

    // "loading-backup.html" of the framework bundle, found once; none (reported once) when the
    // bundle lacks it.
    static const std::optional<platform::Url>& loadingURL();

    std::shared_ptr<platform::WebView> webView() const override { return webView_.lock(); }
    std::shared_ptr<platform::WebView> loadingWebView() const { return loadingWebView_.lock(); }
    // The poll window showing this controller's view; cached once found.
    std::shared_ptr<VelmoraWindow> velmoraWindow();
    // Whether the local event monitor is installed.
    bool isMonitoringEvents() const { return eventHandler_ != nullptr; }

    // The loading page goes to the loading view, every other URL to the poll view.
    void loadURL(const platform::Url& url);
    // Makes both web views cover the whole view (after the window was given its frame).
    void layoutWebViews();

    // The monitor's handler: null swallows the event. The page hooks it runs share one time bound.
    std::shared_ptr<platform::Event> localEventDetected(const std::shared_ptr<platform::Event>& event);

    // ViewController
    void viewDidLoad() override;
    void viewWillDisappear() override;
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;
    std::string contentDescription() const override;

    // WebFrameLoadDelegate
    void didFinishLoad(platform::WebView& webView, platform::WebFrame& frame) override;
    void didFailProvisionalLoad(platform::WebView& webView, const platform::Error& error, platform::WebFrame& frame) override;
    void didFailLoad(platform::WebView& webView, const platform::Error& error, platform::WebFrame& frame) override;
    // WebUIDelegate: no context menu.
    std::vector<std::shared_ptr<platform::MenuItem>> contextMenuItems(
        platform::WebView& webView, const platform::Dictionary& element,
        const std::vector<std::shared_ptr<platform::MenuItem>>& defaultItems) override;
    // WebEditingDelegate: the selection never changes.
    bool shouldChangeSelectedDOMRange(platform::WebView& webView, const std::optional<platform::DomRange>& current,
                                      const std::optional<platform::DomRange>& proposed,
                                      platform::SelectionAffinity affinity, bool stillSelecting) override;

private:
    void reportFailure(const platform::Error& error, const std::optional<platform::Url>& url) const;
    void removeEventMonitor();

    std::weak_ptr<platform::WebView> webView_;
    std::weak_ptr<platform::WebView> loadingWebView_;
    std::weak_ptr<VelmoraWindow> velmoraWindow_;
    std::shared_ptr<platform::EventMonitorToken> eventHandler_;
};

} // namespace velmora
