// A page through the web view's loader: the HTML's title, inline scripts (run in the page's
// JavaScript context) and iframes, whose pages are the same input again, on the manual dispatch
// backend. Scripts get a short time bound so a looping input costs milliseconds.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/JavaScriptContext.h"
#include "platform/webkit/PageScanner.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "platform/desktop/Trace.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::dispatch::useManualBackend();
    platform::JavaScriptContext::setEvaluationLimit(0.01);
    platform::Trace::shared().setSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    platform::PageScanner::scan(html);

    auto loader = std::make_shared<platform::InMemoryPageLoader>();
    const std::string base = "https://fuzz.test/";
    loader->addPage(base, html);
    // Every frame the page names gets the same page, so nested frames are exercised too.
    for (const auto& source : platform::PageScanner::scan(html).iframeSources)
        if (auto url = platform::Url::parse(source, *platform::Url::parse(base))) loader->addPage(url->absoluteString(), html);
    auto view = std::make_shared<platform::WebView>();
    view->setPageLoader(loader);
    view->mainFrame()->load(platform::UrlRequest(platform::Url::parse(base)));
    platform::dispatch::runUntilIdle();
    view->stringByEvaluatingJavaScript("typeof document");
    view->dispatchPageEvent("click");
    view->close();
    platform::dispatch::runUntilIdle();
    // Every load queues its timeout for later; run those out too, so no work outlives the input.
    platform::dispatch::advance(120);
    return 0;
}
