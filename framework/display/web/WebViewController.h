#pragma once
// The poll page's view controller: two web views, the local loading page lying over the poll
// page until the poll page counts as shown (its main document has loaded, or a frame of it has
// finished). While the view is on screen a local event monitor offers every left click, right
// click and key press the application receives to the poll window, also while the loading page
// still shows or the page failed to load (the page's hooks then see nothing, so input acts as on a
// page without hooks); an event that became an action is swallowed. The page's hooks share a
// running allowance of script time: hooks that use up what an event may spend count as not
// answering, and the page sees no more input through them. The page gets no context menu and no
// selection; a page that fails to load is reported with the URL that failed. Made only by the
// "Main" storyboard's scene "WebViewController". Main thread only.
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
    // Whether the poll page counts as shown (the loading page is hidden).
    bool isPollPageShown() const { return pollPageShown_; }
    bool pageHooksAnswer() const override { return pollPageShown_ && !hooksStalled_; }

    // How much script time the hooks of events may spend: at most this much for one event, and
    // this much again only as time goes by, at this share of it. A page that loops in its hooks
    // thus holds up a burst of queued input for about a second in all, not a second per event.
    static constexpr double hookAllowanceSeconds = 1.0;
    static constexpr double hookAllowancePerSecond = 0.25;

    // The loading page goes to the loading view, every other URL to the poll view.
    void loadURL(const platform::Url& url);
    // Makes both web views cover the whole view (after the window was given its frame).
    void layoutWebViews();

    // The monitor's handler: null swallows the event. The page hooks it runs share one time bound.
    std::shared_ptr<platform::Event> localEventDetected(const std::shared_ptr<platform::Event>& event);

    // ViewController
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;
    std::string contentDescription() const override;

    // WebFrameLoadDelegate
    void didFinishDocumentLoad(platform::WebView& webView, platform::WebFrame& frame) override;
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
    // Hides the loading page when a load of the poll page (not the loading page) has got far enough.
    void showPollPage(platform::WebFrame& frame);
    // Whether the window takes the event, its hooks bounded by the allowance.
    bool respondsWithinHookAllowance(VelmoraWindow& window, const std::shared_ptr<platform::Event>& event);
    void installEventMonitor();
    void removeEventMonitor();

    std::weak_ptr<platform::WebView> webView_;
    std::weak_ptr<platform::WebView> loadingWebView_;
    std::weak_ptr<VelmoraWindow> velmoraWindow_;
    std::shared_ptr<platform::EventMonitorToken> eventHandler_;
    bool pollPageShown_ = false;
    bool hooksStalled_ = false;
    double hookAllowance_ = hookAllowanceSeconds;
    std::optional<double> lastHookTime_;
};

} // namespace velmora
