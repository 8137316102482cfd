#pragma once
// A frame of a web view: the main frame, or a child frame made for an <iframe src> of its
// parent's page. load() replaces whatever the frame was loading; the new load is provisional
// until its page arrives, then committed: dataSource() is the last committed load (none before
// the first commit), provisionalDataSource() the load not yet committed (none otherwise).
// Committing a page discards the old child frames and JavaScript context, makes a new context,
// runs the page's inline scripts in document order and starts the child frames' loads. A page's
// scripts, its frames' included, share one time budget (ScriptTimeBudget::pageSeconds); once it
// is spent the remaining scripts do not run. Child frames load only what FramePolicy allows, and
// a page makes a bounded number of them (nesting, children per frame, frames in all) and brings in
// a bounded number of bytes (ByteBudget::pageBytes, the page's own included): a load that would go
// past it fails (resourceUnavailable), and once it is spent no more frames are made. A refused
// frame is traced and left out, and the page goes on. A child frame keeps no body once read. The frames of a page of another computer
// connect to no address of this computer, redirects included.
// The main thread's work on a page's frames is bounded however many the page lists: a page's HTML
// is read where its load completes (the loader's thread, for the default loader), every iframe
// source looked at counts toward the children a frame may make, whether it is loaded, refused or
// passed over (unreadable, or shown by an ancestor), and this computer's interfaces are read at
// most once for a page and all its frames.
// Main thread only.
#include "platform/foundation/Object.h"
#include "platform/network/UrlLoadResult.h"
#include "platform/network/UrlRequest.h"
#include "platform/webkit/WebDataSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class JavaScriptContext;
class WebView;
struct ScannedPage;

class WebFrame : public Object, public std::enable_shared_from_this<WebFrame> {
public:
    ~WebFrame() override;

    // Asynchronous: the frame-load delegate hears of the start on a later main-queue turn.
    void load(const UrlRequest& request);
    // Cancels a provisional load (reported as failed provisional load with cancelled, -999) and
    // the loads of child frames.
    void stopLoading();

    std::shared_ptr<WebDataSource> dataSource() const { return dataSource_; }
    std::shared_ptr<WebDataSource> provisionalDataSource() const { return provisionalDataSource_; }

    const std::string& name() const { return name_; }
    std::shared_ptr<WebView> webView() const { return webView_.lock(); }
    std::shared_ptr<WebFrame> parentFrame() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<WebFrame>>& childFrames() const { return children_; }

    // Runs script text in this frame's page (see WebView::stringByEvaluatingJavaScript).
    // None when the frame is detached from its web view.
    std::optional<std::string> stringByEvaluatingJavaScript(const std::string& script);
    // Runs the page's listeners for an event; gives how many ran (0 without a page).
    int dispatchEvent(const std::string& type, const std::string& key = {});

    // Made by the web view (main frame) or by a parent frame; public for make_shared.
    WebFrame(std::weak_ptr<WebView> webView, std::weak_ptr<WebFrame> parent, std::string name);

private:
    friend class WebView;
    struct Load;

    void detach();  // the frame is gone: loads stop, the context is dropped, no more callbacks
    bool isDetached() const { return detached_; }
    bool isCurrent(std::uint64_t loadId) const;
    void begin(std::uint64_t loadId);
    void fetched(std::uint64_t loadId, UrlLoadResult result, ScannedPage page);
    void timedOut(std::uint64_t loadId);
    std::vector<std::string> commit(UrlLoadResult& result, ScannedPage& page);  // gives the page's iframe sources
    void startChildFrames(const std::vector<std::string>& sources);
    void failProvisional(const Error& error);
    void fail(const Error& error);
    void finish();
    void childEnded(const WebFrame* child);
    std::size_t depth() const;
    bool hasAncestorShowing(const Url& url) const;
    template <class Notify>
    void notify(Notify notifyDelegate);

    std::weak_ptr<WebView> webView_;
    std::weak_ptr<WebFrame> parent_;
    std::string name_;
    std::shared_ptr<WebDataSource> dataSource_;
    std::shared_ptr<WebDataSource> provisionalDataSource_;
    std::vector<std::shared_ptr<WebFrame>> children_;
    std::unique_ptr<JavaScriptContext> context_;
    std::shared_ptr<Load> load_;  // the load in progress (provisional or waiting for children)
    bool detached_ = false;
};

} // namespace platform
