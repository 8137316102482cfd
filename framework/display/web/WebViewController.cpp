#include "framework/display/web/WebViewController.h"

#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/app/VelmoraApp.h"
#include "framework/core/app/VelmoraBundles.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/display/windowset/ResourceFault.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Bundle.h"
#include "platform/webkit/JavaScriptContext.h"
#include "platform/webkit/ScriptTimeBudget.h"
#include "platform/webkit/WebDataSource.h"
#include "platform/webkit/WebFrame.h"

#include <algorithm>

namespace velmora {

namespace {

std::optional<platform::Url> requestUrl(const std::shared_ptr<platform::WebDataSource>& source) {
    return source ? source->request().url : std::nullopt;
}

// The URL a failed load names in its error, when the data sources name none.
std::optional<platform::Url> failingUrl(const platform::Error& error) {
    for (const char* key : {"NSErrorFailingURLKey", "NSErrorFailingURLStringKey"}) {
        const auto value = error.userInfo().get(key);
        if (auto url = value.urlValue()) return url;
        if (auto text = value.stringValue()) return platform::Url::parse(*text);
    }
    return std::nullopt;
}

} // namespace

const std::optional<platform::Url>& WebViewController::loadingURL() {
    static const auto* url = new std::optional<platform::Url>([] {
        const auto& bundle = VelmoraBundles::framework();
        return bundle ? bundle->urlForResource("loading-backup", "html") : std::nullopt;
    }());
    if (!*url) ResourceFault::reportMissing("loading-backup.html");
    return *url;
}

std::shared_ptr<VelmoraWindow> WebViewController::velmoraWindow() {
    if (auto cached = velmoraWindow_.lock()) return cached;
    if (!isViewLoaded()) return nullptr;
    auto window = std::dynamic_pointer_cast<VelmoraWindow>(view()->window());
    velmoraWindow_ = window;
    return window;
}

void WebViewController::loadURL(const platform::Url& url) {
    const auto& loading = loadingURL();
    auto target = loading && url == *loading ? loadingWebView() : webView();
    if (!target) return;
    platform::UrlRequest request(url);
    // The page's own lookups are never starved by its frames' (or an earlier page's).
    request.usesReservedLookups = true;
    if (auto frame = target->mainFrame()) frame->load(request);
}

void WebViewController::layoutWebViews() {
    if (!isViewLoaded()) return;
    const auto bounds = view()->bounds();
    if (auto poll = webView()) poll->setFrame(bounds);
    if (auto loading = loadingWebView()) loading->setFrame(bounds);
}

std::shared_ptr<platform::Event> WebViewController::localEventDetected(const std::shared_ptr<platform::Event>& event) {
    auto window = velmoraWindow();
    if (!window) return event;
    // Before the page is shown, and once its hooks stopped answering, no hook runs.
    if (!pageHooksAnswer()) return window->responds(event) ? nullptr : event;
    return respondsWithinHookAllowance(*window, event) ? nullptr : event;
}

bool WebViewController::respondsWithinHookAllowance(VelmoraWindow& window, const std::shared_ptr<platform::Event>& event) {
    const double start = platform::JavaScriptContext::now();
    if (lastHookTime_)
        hookAllowance_ = std::min(hookAllowanceSeconds, hookAllowance_ + (start - *lastHookTime_) * hookAllowancePerSecond);
    const double budget = std::min(hookAllowance_, platform::ScriptTimeBudget::eventSeconds);
    bool responded = false;
    {
        const auto poll = webView();
        const auto bound = poll ? poll->boundEvaluations(budget) : nullptr;
        responded = window.responds(event);
    }
    const double end = platform::JavaScriptContext::now();
    lastHookTime_ = end;
    hookAllowance_ = std::max(0.0, hookAllowance_ - (end - start));
    if (end - start < budget) return responded;
    // The hooks used up all this event could spend: the page does not answer in time. Its hooks
    // are left out from now on, and an event they took (or gave no answer for) is mapped again
    // as on a page without hooks, so the presenter's key is not lost.
    hooksStalled_ = true;
    return responded || window.responds(event);
}

void WebViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (auto poll = webView()) {
        auto self = sharedAs<WebViewController>();
        poll->setShouldCloseWithWindow(true);
        poll->setFrameLoadDelegate(std::static_pointer_cast<platform::WebFrameLoadDelegate>(self));
        poll->setUIDelegate(std::static_pointer_cast<platform::WebUIDelegate>(self));
        poll->setEditingDelegate(std::static_pointer_cast<platform::WebEditingDelegate>(self));
    }
    if (const auto& loading = loadingURL()) loadURL(*loading);
}

void WebViewController::viewDidAppear() {
    ViewController::viewDidAppear();
    // From the moment the window shows, whatever the page does: the presenter's input is never
    // left to a loading, failed or slow page.
    installEventMonitor();
}

void WebViewController::viewWillDisappear() {
    ViewController::viewWillDisappear();
    removeEventMonitor();
}

bool WebViewController::setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) {
    if (name == "webView") {
        webView_ = std::dynamic_pointer_cast<platform::WebView>(object);
        return true;
    }
    if (name == "loadingWebView") {
        loadingWebView_ = std::dynamic_pointer_cast<platform::WebView>(object);
        return true;
    }
    return ViewController::setOutlet(name, object);
}

std::string WebViewController::contentDescription() const {
    auto loading = loadingWebView();
    auto poll = webView();
    if (!poll || (loading && !loading->isHidden())) return "loading page";
    const auto url = poll->mainFrameUrl();
    return "poll page " + (url ? url->absoluteString() : std::string()) + " \"" + poll->mainFrameTitle() + "\"";
}

void WebViewController::didFinishDocumentLoad(platform::WebView&, platform::WebFrame& frame) {
    // The main document with its scripts is there: the page is shown, whatever its frames do.
    if (frame.parentFrame()) return;
    showPollPage(frame);
}

void WebViewController::didFinishLoad(platform::WebView&, platform::WebFrame& frame) { showPollPage(frame); }

void WebViewController::showPollPage(platform::WebFrame& frame) {
    const auto url = requestUrl(frame.dataSource());
    if (!url) return;
    const auto& loading = loadingURL();
    if (loading && *url == *loading) return;

    if (auto loadingView = loadingWebView()) loadingView->setHidden(true);
    pollPageShown_ = true;
    if (auto window = velmoraWindow()) window->contentDidChange();
}

void WebViewController::didFailProvisionalLoad(platform::WebView&, const platform::Error& error,
                                               platform::WebFrame& frame) {
    // The request that failed, not the page committed before it.
    auto url = requestUrl(frame.provisionalDataSource());
    if (!url) url = failingUrl(error);
    if (!url) url = requestUrl(frame.dataSource());
    reportFailure(error, url);
}

void WebViewController::didFailLoad(platform::WebView&, const platform::Error& error, platform::WebFrame& frame) {
    auto url = requestUrl(frame.dataSource());
    if (!url) url = failingUrl(error);
    reportFailure(error, url);
}

std::vector<std::shared_ptr<platform::MenuItem>> WebViewController::contextMenuItems(
    platform::WebView&, const platform::Dictionary&, const std::vector<std::shared_ptr<platform::MenuItem>>&) {
    return {};
}

bool WebViewController::shouldChangeSelectedDOMRange(platform::WebView&, const std::optional<platform::DomRange>&,
                                                     const std::optional<platform::DomRange>&,
                                                     platform::SelectionAffinity, bool) {
    return false;
}

void WebViewController::reportFailure(const platform::Error& error, const std::optional<platform::Url>& url) const {
    if (!url || url->absoluteString().empty()) return;
    auto app = VelmoraApp::shared();
    auto handler = app ? app->errorHandler() : nullptr;
    if (!handler) return;
    platform::Dictionary metaData;
    metaData.set("url", platform::Value(*url));
    handler->track(error, metaData);
}

void WebViewController::installEventMonitor() {
    // At most one monitor: the window may show again after being hidden.
    removeEventMonitor();
    // The monitor holds the controller until it is removed.
    auto self = sharedAs<WebViewController>();
    eventHandler_ = platform::Event::addLocalMonitor(
        platform::Event::leftMouseDownMask | platform::Event::rightMouseDownMask | platform::Event::keyDownMask,
        [self](const std::shared_ptr<platform::Event>& event) { return self->localEventDetected(event); });
}

void WebViewController::removeEventMonitor() {
    if (!eventHandler_) return;
    platform::Event::removeMonitor(eventHandler_);
    eventHandler_.reset();
}

} // namespace velmora
