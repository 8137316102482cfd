/*
 * Implements the web view: its main frame is made on first request and detached on close or
 * destruction, and mouse and key input reaches the page as DOM events through that frame. The
 * anonymous-namespace flag registers "WebView" as an interface class during static initialization,
 * and the constructor references the flag. Script evaluation budgets nest: boundEvaluations swaps
 * in a new budget and returns a holder whose deleter puts the previous one back. The window-close
 * observation is held the same way, as a holder whose deleter removes the observer.
 */
#include "platform/webkit/WebView.h"

#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/webkit/ScriptTimeBudget.h"
#include "platform/webkit/WebFrame.h"

namespace platform {

namespace {

// The lambda runs once, during static initialization, and yields true only so the registration has
// a value to store.
const bool registered = [] {
    WebView::registerInterfaceClass();
    return true;
}();

} // namespace

WebView::WebView(Rect frame) : View(frame) { (void)registered; }

WebView::~WebView() {
    // The frame exists only if mainFrame() was ever called, so the check keeps destruction from
    // touching a frame that was never made.
    if (mainFrame_) mainFrame_->detach();
}

void WebView::registerInterfaceClass() {
    InterfaceClassRegistry::registerClass(
        "WebView", [](const Dictionary&) -> std::shared_ptr<Object> { return std::make_shared<WebView>(); });
}

std::shared_ptr<WebFrame> WebView::mainFrame() {
    // After close this stays null and never makes a new frame, so a closed view cannot load or
    // evaluate again.
    if (closed_) return nullptr;
    // The main frame has no parent frame (empty weak pointer) and an empty name.
    if (!mainFrame_) mainFrame_ = std::make_shared<WebFrame>(sharedAs<WebView>(), std::weak_ptr<WebFrame>(), std::string());
    return mainFrame_;
}

void WebView::close() {
    // A second close does nothing.
    if (closed_) return;
    closed_ = true;
    if (mainFrame_) mainFrame_->detach();
    mainFrame_.reset();
    // Dropping the holder removes the window-close observer, so a later window close cannot reach
    // this view.
    windowCloseObservation_.reset();
}

void WebView::setPageLoader(std::shared_ptr<WebPageLoader> loader) { pageLoader_ = std::move(loader); }

std::shared_ptr<WebPageLoader> WebView::pageLoader() const {
    // The fallback is resolved on each call, so setPageLoader(nullptr) restores the default
    // loader.
    return pageLoader_ ? pageLoader_ : WebPageLoader::defaultLoader();
}

std::optional<std::string> WebView::stringByEvaluatingJavaScript(const std::string& script) {
    auto frame = mainFrame();
    // mainFrame() is null only after close, which is the only case that yields none.
    if (!frame) return std::nullopt;
    return frame->stringByEvaluatingJavaScript(script);
}

std::shared_ptr<void> WebView::boundEvaluations(double totalSeconds) {
    // The budget in force before this call; nullopt-like null when no bound was kept. Example:
    // bound 2 s, then bound 1 s; the 1-second budget rules until its holder is released, then the
    // 2-second one returns.
    auto outer = evaluationBudget_;
    evaluationBudget_ = std::make_shared<ScriptTimeBudget>(totalSeconds);
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    // A shared_ptr built from nullptr with a deleter still runs the deleter when the last copy
    // goes, so the holder restores the outer budget on release.
    return std::shared_ptr<void>(nullptr, [weak, outer](void*) {
        // The weak reference means a holder that outlives the view does nothing.
        if (auto view = weak.lock()) view->evaluationBudget_ = outer;
    });
}

std::optional<Url> WebView::mainFrameUrl() const {
    // Reads mainFrame_ directly rather than calling mainFrame(), so this const query never creates
    // a frame.
    if (!mainFrame_ || !mainFrame_->dataSource()) return std::nullopt;
    return mainFrame_->dataSource()->request().url;
}

std::string WebView::mainFrameTitle() const {
    if (!mainFrame_ || !mainFrame_->dataSource()) return {};
    return mainFrame_->dataSource()->pageTitle();
}

// Loading means the main frame holds a current load object; a view without a frame is not loading.
bool WebView::isLoading() const { return mainFrame_ && mainFrame_->load_ != nullptr; }

std::vector<std::shared_ptr<MenuItem>> WebView::contextMenuItemsForElement(const Dictionary& element) {
    // The default menu is a single "Reload" item; the UI delegate receives it and can return it,
    // change it or return none.
    std::vector<std::shared_ptr<MenuItem>> defaults{std::make_shared<MenuItem>("Reload")};
    if (auto delegate = uiDelegate()) return delegate->contextMenuItems(*this, element, defaults);
    return defaults;
}

bool WebView::changeSelection(std::optional<DomRange> proposed, bool stillSelecting) {
    // With no editing delegate every proposed selection is accepted; otherwise the delegate sees
    // the old and proposed ranges with downstream affinity and can veto.
    if (auto delegate = editingDelegate())
        if (!delegate->shouldChangeSelectedDOMRange(*this, selection_, proposed, SelectionAffinity::downstream, stillSelecting))
            return false;
    selection_ = proposed;
    return true;
}

int WebView::dispatchPageEvent(const std::string& type, const Dictionary& details) {
    // Reports zero handlers on a closed view or one whose frame was never made; it does not create
    // the frame.
    if (closed_ || !mainFrame_) return 0;
    std::string key;
    // A missing or non-text "key" entry leaves the key empty.
    if (auto value = details.get("key").stringValue()) key = *value;
    return mainFrame_->dispatchEvent(type, key);
}

void WebView::mouseDown(const std::shared_ptr<Event>&) { dispatchPageEvent("click"); }

void WebView::rightMouseDown(const std::shared_ptr<Event>&) {
    dispatchPageEvent("contextmenu");
    // The page's handlers run first; the menu items are computed afterwards and not used here.
    contextMenuItemsForElement({});
}

void WebView::keyDown(const std::shared_ptr<Event>& event) {
    Dictionary details;
    // Only key events carrying characters add a "key" entry; other events still dispatch "keydown"
    // with empty details.
    if (event && event->isKeyEvent()) {
        if (auto characters = event->charactersIgnoringModifiers()) details.set("key", Value(*characters));
    }
    dispatchPageEvent("keydown", details);
}

void WebView::viewDidMoveToWindow() {
    // Released first, so moving between windows keeps at most one observer, and moving out of any
    // window leaves none.
    windowCloseObservation_.reset();
    auto owner = window();
    // No observer is added for a closed view or one without a window.
    if (!owner || closed_) return;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    auto& center = NotificationCenter::defaultCenter();
    // The weak capture keeps the observer from holding the view alive; shouldCloseWithWindow_ is
    // read when the window closes, not when it was observed.
    auto token = center.addObserver(Window::willCloseNotification, owner, nullptr, [weak](const Notification&) {
        auto view = weak.lock();
        if (view && view->shouldCloseWithWindow_) view->close();
    });
    // The observation ends with this holder: when the view moves on, closes or goes away.
    windowCloseObservation_ = std::shared_ptr<void>(nullptr, [token](void*) { NotificationCenter::defaultCenter().removeObserver(token); });
}

} // namespace platform
