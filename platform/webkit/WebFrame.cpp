#include "platform/webkit/WebFrame.h"

#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/ThisComputerSnapshot.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/webkit/FramePolicy.h"
#include "platform/webkit/JavaScriptContext.h"
#include "platform/webkit/PageScanner.h"
#include "platform/webkit/ScriptTimeBudget.h"
#include "platform/webkit/WebView.h"

#include <algorithm>

namespace platform {

namespace {

// Bounds on what a page can make: frames nested this deep, children per frame, and frames in
// all (the main frame's descendants), so that no page holds the main thread or memory for long
// however its frames nest.
constexpr std::size_t maximumFrameDepth = 8;
constexpr std::size_t maximumChildFrames = 32;
constexpr std::size_t maximumFramesPerPage = 100;
static_assert(maximumChildFrames <= PageScanner::maximumIframeSources, "a scan keeps every source a frame may look at");

std::uint64_t nextLoadId() {
    static std::uint64_t next = 0;  // main thread only
    return ++next;
}

std::string urlText(const std::shared_ptr<WebDataSource>& source) {
    return source && source->request().url ? source->request().url->absoluteString() : std::string();
}

Error cancelledError(const std::shared_ptr<WebDataSource>& source) {
    return *UrlLoadResult::failure(UrlErrorCode::cancelled, source ? source->request().url : std::nullopt, "cancelled").error;
}

} // namespace

struct WebFrame::Load {
    std::uint64_t id = 0;
    std::shared_ptr<WebDataSource> dataSource;
    WebPageLoader::Cancel cancelFetch;
    bool committed = false;
    bool stopping = false;
    std::vector<const WebFrame*> pendingChildren;
    // The time the scripts of this page and of all its frames may run, together.
    std::shared_ptr<ScriptTimeBudget> scriptBudget;
    // The child frames made so far for this page and all its frames, together.
    std::shared_ptr<std::size_t> framesMade;
    // The bytes this page and all its frames may bring in, together.
    std::shared_ptr<ByteBudget> byteBudget;
    // This computer's interfaces as this page and all its frames judge their frames, read once
    // (each connection a frame makes is still checked against them as they are then).
    std::shared_ptr<ThisComputerSnapshot> thisComputer;

    void cancel() {
        if (cancelFetch) cancelFetch();
        cancelFetch = nullptr;
    }
};

WebFrame::WebFrame(std::weak_ptr<WebView> webView, std::weak_ptr<WebFrame> parent, std::string name)
    : webView_(std::move(webView)), parent_(std::move(parent)), name_(std::move(name)) {}

WebFrame::~WebFrame() {
    if (load_) load_->cancel();
}

template <class Notify>
void WebFrame::notify(Notify notifyDelegate) {
    auto view = webView_.lock();
    if (!view || view->closed_ || detached_) return;
    if (auto delegate = view->frameLoadDelegate()) notifyDelegate(*delegate, *view);
}

bool WebFrame::isCurrent(std::uint64_t loadId) const { return !detached_ && load_ && load_->id == loadId; }

void WebFrame::load(const UrlRequest& request) {
    if (detached_) return;
    auto self = shared_from_this();
    if (load_) stopLoading();
    if (detached_) return;  // a delegate closed the view while hearing of the stop
    auto next = std::make_shared<Load>();
    next->id = nextLoadId();
    // A frame's load takes its bytes from its page's budget; a page's own load starts one.
    next->byteBudget = request.byteBudget ? request.byteBudget : std::make_shared<ByteBudget>(ByteBudget::pageBytes);
    UrlRequest budgeted = request;
    budgeted.byteBudget = next->byteBudget;
    next->dataSource = std::make_shared<WebDataSource>(std::move(budgeted));
    provisionalDataSource_ = next->dataSource;
    load_ = next;
    std::weak_ptr<WebFrame> weak = self;
    DispatchQueue::main()->async([weak, id = next->id] {
        if (auto frame = weak.lock()) frame->begin(id);
    });
}

void WebFrame::begin(std::uint64_t loadId) {
    if (!isCurrent(loadId)) return;
    auto self = shared_from_this();
    notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didStartProvisionalLoad(view, *this); });
    auto view = webView_.lock();
    if (!isCurrent(loadId) || !view) return;
    const UrlRequest request = load_->dataSource->request();
    std::weak_ptr<WebFrame> weak = self;
    auto main = DispatchQueue::main();
    const bool keepsBody = !parent_.lock();
    load_->cancelFetch = view->pageLoader()->start(request, [weak, loadId, main, keepsBody](UrlLoadResult result) {
        // The page is read here, on the loader's thread, so that a large body never holds the main
        // thread however many elements it has; a child frame's body goes here too, once read.
        auto page = result.response ? PageScanner::scan(result.data) : ScannedPage{};
        if (!keepsBody) std::string().swap(result.data);
        main->async([weak, loadId, result = std::move(result), page = std::move(page)]() mutable {
            if (auto frame = weak.lock()) frame->fetched(loadId, std::move(result), std::move(page));
        });
    });
    const double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : 60;
    main->asyncAfter(DispatchTime::now() + timeout, [weak, loadId] {
        if (auto frame = weak.lock()) frame->timedOut(loadId);
    });
}

void WebFrame::fetched(std::uint64_t loadId, UrlLoadResult result, ScannedPage page) {
    if (!isCurrent(loadId) || load_->committed) return;
    load_->cancelFetch = nullptr;
    if (!result.response) {
        failProvisional(result.error ? *result.error
                                     : *UrlLoadResult::failure(UrlErrorCode::unknown, load_->dataSource->request().url).error);
        return;
    }
    auto self = shared_from_this();
    const auto childSources = commit(result, page);
    if (!isCurrent(loadId)) return;
    // A transfer that broke off after the response arrived: the page committed, then failed.
    if (result.error) {
        fail(*result.error);
        return;
    }
    // The frame's own document is there and its scripts have run; its frames may take long yet.
    notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didFinishDocumentLoad(view, *this); });
    if (!isCurrent(loadId)) return;
    startChildFrames(childSources);
}

void WebFrame::timedOut(std::uint64_t loadId) {
    if (!isCurrent(loadId) || load_->committed) return;
    load_->cancel();
    failProvisional(*UrlLoadResult::failure(UrlErrorCode::timedOut, load_->dataSource->request().url, "timed out").error);
}

std::vector<std::string> WebFrame::commit(UrlLoadResult& result, ScannedPage& page) {
    auto source = load_->dataSource;
    const auto loadId = load_->id;
    source->response_ = std::move(result.response);
    // A child frame's body is not kept once read: what a page's frames hold stays small however
    // many bytes they brought in.
    if (parent_.lock())
        std::string().swap(result.data);
    else
        source->data_ = std::move(result.data);
    source->pageTitle_ = page.title;
    dataSource_ = source;
    provisionalDataSource_.reset();
    load_->committed = true;
    for (auto& child : children_) child->detach();
    children_.clear();
    context_ = std::make_unique<JavaScriptContext>();
    context_->setDocument(urlText(source), page.title);

    notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didCommitLoad(view, *this); });
    if (!isCurrent(loadId)) return {};
    if (!page.title.empty()) {
        notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didReceiveTitle(view, page.title, *this); });
        if (!isCurrent(loadId)) return {};
    }
    if (result.error) return {};  // a broken-off page runs none of its scripts
    // A frame's scripts share its page's budget, so no page (nor its frames) holds the main thread
    // up for long, however many scripts it has.
    auto parent = parent_.lock();
    const bool partOfParentsPage = parent && parent->load_ && parent->load_->scriptBudget && parent->load_->framesMade &&
                                   parent->load_->thisComputer;
    load_->scriptBudget = partOfParentsPage ? parent->load_->scriptBudget
                                            : std::make_shared<ScriptTimeBudget>(ScriptTimeBudget::pageSeconds);
    load_->framesMade = partOfParentsPage ? parent->load_->framesMade : std::make_shared<std::size_t>(0);
    load_->thisComputer = partOfParentsPage ? parent->load_->thisComputer : std::make_shared<ThisComputerSnapshot>();
    const auto budget = load_->scriptBudget;
    for (const auto& script : page.scripts) {
        if (budget->isSpent()) break;
        context_->run(script, budget.get());
        if (!isCurrent(loadId)) return {};
    }
    return std::move(page.iframeSources);
}

void WebFrame::startChildFrames(const std::vector<std::string>& sources) {
    auto self = shared_from_this();
    const auto& request = dataSource_->request();
    const auto pageUrl = request.url;
    if (!load_->framesMade) load_->framesMade = std::make_shared<std::size_t>(0);
    if (!load_->thisComputer) load_->thisComputer = std::make_shared<ThisComputerSnapshot>();
    std::size_t& framesMade = *load_->framesMade;
    ThisComputerSnapshot& thisComputer = *load_->thisComputer;
    // Where the page came from after redirects, when that differs: the page is judged as both.
    std::optional<Url> servedFrom;
    if (const auto& response = dataSource_->response(); response && response->url && response->url != pageUrl)
        servedFrom = response->url;
    const auto refusal = [&](const Url& frame) {
        auto reason = FramePolicy::refusal(*pageUrl, frame, thisComputer);
        if (!reason && servedFrom) reason = FramePolicy::refusal(*servedFrom, frame, thisComputer);
        return reason;
    };
    // A page of another computer (or a frame inside one) reaches no service of this computer,
    // whatever names or redirects its frames go through.
    const bool mayReachThisComputer = request.mayReachThisComputer && pageUrl &&
                                      FramePolicy::isOnThisComputer(*pageUrl, thisComputer) &&
                                      (!servedFrom || FramePolicy::isOnThisComputer(*servedFrom, thisComputer));
    std::vector<Url> urls;
    if (pageUrl && depth() < maximumFrameDepth) {
        // Every source looked at counts, whatever becomes of it: a page listing its own address
        // (or text that is no URL) many times over costs no more than a page of a few frames.
        const auto examined = std::min(sources.size(), maximumChildFrames);
        for (std::size_t i = 0; i < examined; ++i) {
            auto url = Url::parse(sources[i], *pageUrl);
            if (!url || url->absoluteString().empty()) continue;
            auto reason = refusal(*url);
            if (!reason && framesMade >= maximumFramesPerPage)
                reason = "more than " + std::to_string(maximumFramesPerPage) + " frames in one page";
            if (!reason && load_->byteBudget && load_->byteBudget->isSpent())
                reason = "more than " + std::to_string(load_->byteBudget->limit() / (1024 * 1024)) + " MiB in one page";
            if (reason) {
                Trace::shared().emit("page", "refused frame " + url->absoluteString() + " of " +
                                                 pageUrl->absoluteString() + " (" + *reason + ")");
                continue;
            }
            // A frame never loads a page that one of its ancestors (or itself) shows.
            if (hasAncestorShowing(*url)) continue;
            urls.push_back(*url);
            ++framesMade;
        }
    }
    if (urls.empty()) {
        finish();
        return;
    }
    for (std::size_t i = 0; i < urls.size(); ++i) {
        children_.push_back(std::make_shared<WebFrame>(webView_, self, std::string()));
        load_->pendingChildren.push_back(children_.back().get());
    }
    for (std::size_t i = 0; i < urls.size(); ++i) {
        UrlRequest childRequest(urls[i]);
        childRequest.mayReachThisComputer = mayReachThisComputer;
        childRequest.byteBudget = load_->byteBudget;
        children_[i]->load(childRequest);
    }
}

void WebFrame::failProvisional(const Error& error) {
    auto self = shared_from_this();
    auto ended = load_;
    load_.reset();
    Trace::shared().emit("page", "failed " + urlText(ended->dataSource) + " (" + error.domain() + " " +
                                     std::to_string(error.code()) + ")");
    // The delegate still finds the failed request in provisionalDataSource().
    notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didFailProvisionalLoad(view, error, *this); });
    if (provisionalDataSource_ == ended->dataSource) provisionalDataSource_.reset();
    if (auto parent = parent_.lock()) parent->childEnded(this);
}

void WebFrame::fail(const Error& error) {
    auto self = shared_from_this();
    auto ended = load_;
    load_.reset();
    ended->cancel();
    Trace::shared().emit("page", "failed " + urlText(ended->dataSource) + " (" + error.domain() + " " +
                                     std::to_string(error.code()) + ")");
    notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didFailLoad(view, error, *this); });
    if (auto parent = parent_.lock()) parent->childEnded(this);
}

void WebFrame::finish() {
    auto self = shared_from_this();
    auto ended = load_;
    load_.reset();
    std::string text = "loaded " + urlText(ended->dataSource);
    if (!parent_.lock() && !ended->dataSource->pageTitle().empty()) text += " \"" + ended->dataSource->pageTitle() + "\"";
    Trace::shared().emit("page", text);
    notify([&](WebFrameLoadDelegate& delegate, WebView& view) { delegate.didFinishLoad(view, *this); });
    if (auto parent = parent_.lock()) parent->childEnded(this);
}

void WebFrame::childEnded(const WebFrame* child) {
    if (detached_ || !load_ || !load_->committed || load_->stopping) return;
    auto& pending = load_->pendingChildren;
    const auto it = std::find(pending.begin(), pending.end(), child);
    if (it == pending.end()) return;
    pending.erase(it);
    if (pending.empty()) finish();
}

void WebFrame::stopLoading() {
    if (detached_ || !load_) return;
    auto self = shared_from_this();
    auto stopped = load_;
    stopped->stopping = true;
    stopped->cancel();
    if (!stopped->committed) {
        failProvisional(cancelledError(stopped->dataSource));
        return;
    }
    for (auto children = children_; auto& child : children) child->stopLoading();
    if (load_ == stopped) fail(cancelledError(stopped->dataSource));
}

std::optional<std::string> WebFrame::stringByEvaluatingJavaScript(const std::string& script) {
    if (detached_) return std::nullopt;
    auto view = webView_.lock();
    if (!view || view->closed_) return std::nullopt;
    // A frame that has committed nothing yet shows an empty page.
    if (!context_) context_ = std::make_unique<JavaScriptContext>();
    return context_->evaluate(script, view->evaluationBudget_.get());
}

int WebFrame::dispatchEvent(const std::string& type, const std::string& key) {
    if (detached_ || !context_) return 0;
    return context_->dispatchEvent(type, key);
}

void WebFrame::detach() {
    detached_ = true;
    if (load_) load_->cancel();
    load_.reset();
    for (auto& child : children_) child->detach();
    children_.clear();
    context_.reset();
}

std::size_t WebFrame::depth() const {
    std::size_t depth = 0;
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) ++depth;
    return depth;
}

bool WebFrame::hasAncestorShowing(const Url& url) const {
    for (const WebFrame* frame = this; frame;) {
        if (frame->dataSource_ && frame->dataSource_->request().url == url) return true;
        auto parent = frame->parent_.lock();
        frame = parent.get();  // the chain is owned from the main frame down, so it outlives this walk
    }
    return false;
}

} // namespace platform
