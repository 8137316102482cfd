#include "platform/webkit/WebFrame.h"

#include "platform/webkit/JavaScriptContext.h"
#include "platform/webkit/WebView.h"

namespace platform {

struct WebFrame::Load {};

WebFrame::WebFrame(std::weak_ptr<WebView> webView, std::weak_ptr<WebFrame> parent, std::string name)
    : webView_(std::move(webView)), parent_(std::move(parent)), name_(std::move(name)) {}

WebFrame::~WebFrame() = default;

void WebFrame::load(const UrlRequest& request) {
    if (detached_) return;
    provisionalDataSource_ = std::make_shared<WebDataSource>(request);
}

void WebFrame::stopLoading() {}

std::optional<std::string> WebFrame::stringByEvaluatingJavaScript(const std::string& script) {
    if (detached_) return std::nullopt;
    if (!context_) context_ = std::make_unique<JavaScriptContext>();
    return context_->evaluate(script);
}

void WebFrame::detach() {
    detached_ = true;
    for (auto& child : children_) child->detach();
    children_.clear();
    context_.reset();
    load_.reset();
}

} // namespace platform
