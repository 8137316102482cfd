// Hostile frame pages, on the threaded dispatch backend as the application runs them: the longest
// the main thread is held while a poll page loads whose one frame is a page of another computer
// listing 150,000 frames that name that page itself (3.9 MB; its host an address, then a name),
// and one whose frame is 16 MiB of ordinary iframes. A main-queue heartbeat every half
// millisecond measures it: the longest gap between two beats is the longest time the main queue
// was held (timer latency included). Pages come from desktop sites, so nothing goes to the network.
// Apart: the time to read each such page, which its loader's thread spends before the main
// thread sees it.
#include "platform/desktop/DesktopSites.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/network/ByteBudget.h"
#include "platform/webkit/PageScanner.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace platform;

const std::string slides = "https://slides.velmora.com";

std::string repeated(const std::string& text, std::size_t bytes) {
    std::string all;
    all.reserve(bytes);
    while (all.size() + text.size() <= bytes) all += text;
    return all;
}

DesktopSitePage page(std::string html) { return {std::move(html), 200, std::nullopt}; }

// 150,000 frames naming the page they are on.
const std::string& selfNamingPage() {
    static const auto* html = new std::string(repeated(R"(<iframe src="/f"></iframe>)", 150'000 * 26));
    return *html;
}

// Ordinary frames, each a page of its own, filling what the poll page leaves of the budget.
const std::string& plainPage() {
    static const auto* html = [] {
        auto* made = new std::string;
        for (std::size_t i = 0; made->size() < ByteBudget::pageBytes - 4096; ++i)
            *made += "<iframe src=\"/p" + std::to_string(i) + "\"></iframe>";
        return made;
    }();
    return *html;
}

void serveSites() {
    static auto* sites = [] {
        auto* made = new DesktopSites;
        for (const std::string host : {"198.51.100.7", "frames.example.net"}) {
            made->addPage(slides, std::string("/").append(host), page("<iframe src=\"https://" + host + "/f\"></iframe>"));
            made->addPage("https://" + host, "/f", page(selfNamingPage()));
        }
        made->addPage(slides, "/plain", page(R"(<iframe src="https://frames.example.net/plain"></iframe>)"));
        made->addPage("https://frames.example.net", "/plain", page(plainPage()));
        made->addPage("https://frames.example.net", "/p*", page("<title>plain</title>"));
        return made;
    }();
    (void)sites;
}

// Stops the main loop once the main frame's load ends, however it ends.
class StopWhenLoaded final : public WebFrameLoadDelegate {
public:
    void didFinishLoad(WebView&, WebFrame& frame) override { ended(frame); }
    void didFailLoad(WebView&, const Error&, WebFrame& frame) override { ended(frame); }
    void didFailProvisionalLoad(WebView&, const Error&, WebFrame& frame) override { ended(frame); }

private:
    static void ended(WebFrame& frame) {
        if (!frame.parentFrame()) dispatch::stopMainLoop();
    }
};

// Beats on the main queue until stopped, keeping the longest gap between two beats.
struct Heartbeat {
    static constexpr double interval = 0.0005;
    DispatchTime last = DispatchTime::now();
    double longest = 0;
    bool stopped = false;

    void beat(const std::shared_ptr<Heartbeat>& self) {
        const auto now = DispatchTime::now();
        longest = std::max(longest, now - last);
        last = now;
        if (stopped) return;
        DispatchQueue::main()->asyncAfter(now + interval, [self] { self->beat(self); });
    }
};

void BM_MainThreadHeldByAFramePage(benchmark::State& state, const std::string& path) {
    serveSites();
    Trace::shared().setSink([](const std::string&) {});
    auto delegate = std::make_shared<StopWhenLoaded>();
    double longest = 0;
    for (auto _ : state) {
        auto view = std::make_shared<WebView>();
        view->setFrameLoadDelegate(delegate);
        auto heartbeat = std::make_shared<Heartbeat>();
        DispatchQueue::main()->async([view, heartbeat, url = slides + path] {
            heartbeat->beat(heartbeat);
            view->mainFrame()->load(UrlRequest(Url::parse(url)));
        });
        dispatch::runMainLoop();
        heartbeat->stopped = true;
        heartbeat->beat(heartbeat);  // the turn that ended the load held the main thread since the last beat
        longest = std::max(longest, heartbeat->longest);
        view->close();
    }
    state.counters["longest_main_thread_stall_ms"] = longest * 1000;
}

BENCHMARK_CAPTURE(BM_MainThreadHeldByAFramePage, self_naming_150k_address_host, std::string("/198.51.100.7"))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_MainThreadHeldByAFramePage, self_naming_150k_named_host, std::string("/frames.example.net"))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_MainThreadHeldByAFramePage, plain_16MiB_named_host, std::string("/plain"))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading such a page, which its loader's thread does before the main thread sees it.
void BM_ScanFramePage(benchmark::State& state, const std::string& (*html)()) {
    for (auto _ : state) benchmark::DoNotOptimize(PageScanner::scan(html()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html().size()));
}

BENCHMARK_CAPTURE(BM_ScanFramePage, self_naming_150k, selfNamingPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanFramePage, plain_16MiB, plainPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
