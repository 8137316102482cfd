// Poll display: from a reported poll slide to both windows shown (the poll page served by a
// desktop site, the notes from the "Presenter" storyboard), one input event through the manager
// with both poll-page extensions (four script hooks evaluated in the page), and the process's
// peak memory with a poll window open. Hostile pages: a page of fifteen looping scripts, and one
// input event whose page hooks all loop; each holds the main thread up for about one second (the
// total bounds), not a second per script or hook. One script context as every page and frame gets
// it (a fresh engine heap with the page shim set up). Interface files come from this source tree: the
// benchmark executable has no framework bundle.
#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/errors/LoggerErrorHandler.h"
#include "framework/core/app/StoryboardSpecifications.h"
#include "framework/core/app/VelmoraApp.h"
#include "framework/display/manager/PollWindowManager.h"
#include "framework/display/web/JavaScriptEvaluator.h"
#include "framework/display/web/WebViewController.h"
#include "framework/display/windows/DisplayInterfaceClasses.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/display/windowset/PresenterWindowFactory.h"
#include "framework/display/windowset/WindowSetFactory.h"
#include "framework/display/screen/Display.h"
#include "framework/presentation/extensions/JavaScriptExtensionParser.h"
#include "framework/presentation/extensions/ManualTriggerExtensionParser.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactoryProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/parsing/SpecsParserFactory.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Storyboard.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/webkit/JavaScriptContext.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"

#include "bench/support/PeakMemory.h"
#include "tests/support/StubApplicationWindow.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace velmora;

// Every page of this benchmark is registered under this origin in World, and the poll window
// factory loads this origin followed by pollPath.
const std::string siteOrigin = "https://slides.velmora.com";
// Every function here returns at once. The iframe fetches "/frame", which World also registers, so
// loading the poll page also loads one frame.
const std::string pollPage =
    "<html><head><title>Live poll</title><script>"
    "var invoked = false;"
    "function has_manual_poll_results_trigger_been_invoked() { return invoked; }"
    "function manual_poll_results_trigger() { invoked = true; }"
    "function showResults() { invoked = true; }"
    "function get_manual_trigger() { return 'showResults'; }"
    "</script></head><body><iframe src=\"/frame\"></iframe><h1>Vote now</h1></body></html>";

// Concatenates text the given number of times; a count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}
// Fifteen script elements, each an endless loop, served at "/loops"; the title comes before them,
// so a page that finished loading still reports "Loops".
const std::string loopingScriptsPage = "<html><head><title>Loops</title>" + repeated("<script>while (true) {}</script>", 15) +
                                       "</head><body></body></html>";
// Served at "/stuck": both functions defined here never return, so any hook that calls them is
// held until the script time bound stops it.
const std::string loopingHooksPage =
    "<html><head><title>Stuck</title><script>"
    "function has_manual_poll_results_trigger_been_invoked() { while (true) {} }"
    "function get_manual_trigger() { while (true) {} }"
    "</script></head><body></body></html>";

// The poll page path the poll window factory loads.
std::string pollPath = "/abc123?manual_poll_trigger";

// Goes up three levels from this file (display, then bench, then the tree's root) and down into
// framework/resources. The result is only as absolute as the path the compiler recorded in
// __FILE__.
std::filesystem::path resources() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "framework" / "resources";
}

// Drops every message, so logging adds no output or formatting cost to the timings.
class QuietLogger final : public LoggerProtocol {
public:
    void log(LogLevel, const platform::Object&, const std::string&) const override {}
};

// A fixed source: it has no open presentations and no current slide, and activating does nothing.
// screens() returns the same display set for any id.
class BenchSource final : public PresentationSource {
public:
    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> currentSlide() const override { return nullptr; }
    void activatePresentation(std::shared_ptr<const SlideDetailsProtocol>, PresentationAction) const override {}
    // The shared set puts the presenter view on the left 1920x1080 screen and the presentation
    // view on the right one, matching the two screens World adds.
    std::shared_ptr<const DisplaySetProtocol> screens(SlideSourceId) const override { return screens_; }

private:
    PresentationSourceMetadata metadata_{"com.apple.iWork.Keynote"};
    std::shared_ptr<const DisplaySetProtocol> screens_ = std::make_shared<DisplaySet>(ClassifiedWindows{
        {WindowClassification::presenterView, std::make_shared<testing::StubApplicationWindow>(platform::Rect(0, 0, 1920, 1080))},
        {WindowClassification::presentationView, std::make_shared<testing::StubApplicationWindow>(platform::Rect(1920, 0, 1920, 1080))}});
};

// An inert change handler: it never reports being active and ignores every call. Slides reach the
// poll window manager only through the update() calls made by the benchmarks.
class NoMonitor final : public PresentationChangeEventHandlerProtocol {
public:
    std::shared_ptr<PresentationChangeEventHandlerDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<PresentationChangeEventHandlerDelegate>) override {}
    bool isActive() const override { return false; }
    void begin() override {}
    void stop() override {}
    void quit() override {}
    void pause() override {}
    void resume() override {}
    std::shared_ptr<const PresentationSource> presentationSource(const std::string&) const override { return nullptr; }
};

// Hands out a new inert handler on each call and ignores the sources it is given.
class NoMonitorFactory final : public PresentationChangeEventHandlerFactoryProtocol {
public:
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler(PresentationSources) const override {
        return std::make_shared<NoMonitor>();
    }
};

// The poll window as the factory builds it, from this tree's "Main" storyboard.
class SourcePollWindowFactory final : public WindowFactoryProtocol {
public:
    // The display interface classes are registered before the storyboard is read and used to
    // instantiate controllers. The whole JSON file is read into memory once and parsed as the
    // "Main" storyboard.
    SourcePollWindowFactory() {
        registerDisplayInterfaceClasses();
        std::ifstream file(resources() / "Main.storyboard.json");
        std::ostringstream text;
        text << file.rdbuf();
        storyboard_ = platform::Storyboard::fromJson(text.str(), "Main");
    }
    // Each call instantiates a new controller, so every window set gets its own web view. The URL
    // is built from pollPath at the moment of the call, so changing that global changes the page
    // of the next window only.
    std::shared_ptr<WindowProtocol> window(const PresentationSlideSpecificationsProtocol&, const Display& screen,
                                           std::weak_ptr<VelmoraWindowPresentationActionDelegate> actionDelegate,
                                           std::weak_ptr<platform::WindowDelegate> windowDelegate) const override {
        auto controller = std::dynamic_pointer_cast<WebViewController>(storyboard_->instantiateController("WebViewController"));
        auto window = VelmoraWindow::withContentViewController(controller);
        window->setDelegate(std::move(windowDelegate));
        window->setPresentationActionDelegate(std::move(actionDelegate));
        controller->loadURL(*platform::Url::parse(siteOrigin + pollPath));
        window->setStyleMask(platform::Window::borderlessStyle);
        // The frame is set before layoutWebViews() so that the web views are laid out at the
        // screen's size. The window then sits at screen-saver level and is made key, so input
        // events go to it.
        window->setFrame(screen.frame(), true);
        controller->layoutWebViews();
        window->setLevel(platform::Window::levelForKey(platform::Window::screenSaverLevelKey));
        window->makeKeyAndOrderFront(nullptr);
        return window;
    }

private:
    // Parsed once in the constructor and shared by every window this factory builds.
    std::shared_ptr<platform::Storyboard> storyboard_;
};

// The whole application, built once: a headless desktop with two 1x screens and the test pages,
// in-memory settings, and a launched app whose poll window manager the benchmarks drive.
struct World {
    std::shared_ptr<BenchSource> source = std::make_shared<BenchSource>();
    // Slide 2 of a presentation without details, coming from process id 5000001. Its notes carry
    // the abc123 tag, which matches the default pollPath, and the manual-trigger tag, which the
    // manual trigger parser looks for.
    std::shared_ptr<const SlideDetailsProtocol> pollSlide = std::make_shared<SlideDetails>(
        std::make_shared<PresentationDetails>(std::nullopt), 2,
        "Ask the room. <vlm>abc123</vlm> <manual-trigger>",
        std::make_shared<SlideSource>(SlideSourceId::pid(5000001), nullptr));

    World() {
        // With the manual backend, queued work runs only when runUntilIdle() is called, so each
        // benchmark decides when the application makes progress.
        platform::dispatch::useManualBackend();
        platform::Trace::shared().setSink([](const std::string&) {});
        auto desktop = platform::Desktop::make();
        desktop->windowServer().addScreen({1, platform::Rect(0, 0, 1920, 1080), 1});
        desktop->windowServer().addScreen({2, platform::Rect(1920, 0, 1920, 1080), 1});
        desktop->sites().addPage(siteOrigin, "/*", {pollPage, 200, std::nullopt});
        desktop->sites().addPage(siteOrigin, "/frame", {"<html><body>frame</body></html>", 200, std::nullopt});
        desktop->sites().addPage(siteOrigin, "/loops", {loopingScriptsPage, 200, std::nullopt});
        desktop->sites().addPage(siteOrigin, "/stuck", {loopingHooksPage, 200, std::nullopt});
        // The desktop is installed before the application is launched, so that launching finds the
        // screens and sites.
        platform::Desktop::install(desktop);
        // In-memory settings, so no settings file is read or written.
        platform::UserDefaults::setStandard(
            std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>()));
        // A no-op exit hook keeps the benchmark process alive if the application asks to quit.
        platform::Application::shared()->setExitHook([](int) {});

        // The presentation view screen gets the poll window from this tree's storyboard. The
        // presenter view screen gets a borderless window at screen-saver level, built from the
        // "Presenter" storyboard in the resources folder.
        auto windowSets = std::make_shared<WindowSetFactory>(WindowSetFactory::WindowFactories{
            {WindowClassification::presentationView, std::make_shared<SourcePollWindowFactory>()},
            {WindowClassification::presenterView,
             std::make_shared<PresenterWindowFactory>(
                 platform::Window::borderlessStyle, platform::Window::screenSaverLevelKey, std::nullopt,
                 StoryboardSpecifications::name(platform::Bundle::withPath(resources().string()), "Presenter"))}});
        auto logger = std::make_shared<QuietLogger>();
        // Both poll-page extensions are configured, the manual trigger parser and the JavaScript
        // one with its own evaluator, so an input event can reach page hooks through either of
        // them.
        auto configuration = std::make_shared<ApplicationConfiguration>(
            windowSets, std::make_shared<SpecsParserFactory>(), std::make_shared<NoMonitorFactory>(), nullptr, nullptr,
            nullptr, nullptr, logger, std::make_shared<LoggerErrorHandler>(), true, true, false,
            PresentationSources{source},
            PollSpecificationsExtensionParsers{
                std::make_shared<ManualTriggerExtensionParser>(),
                std::make_shared<JavaScriptExtensionParser>(JavaScriptExtensionParser::getManualTriggerCode,
                                                            std::make_shared<JavaScriptEvaluator>())});
        // Delivers the did-finish-launching notification by hand. After this, VelmoraApp::shared()
        // holds the manager used below.
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, configuration);
    }

    // Looked up from the application on each call rather than cached.
    std::shared_ptr<PollWindowManagerProtocol> manager() const { return VelmoraApp::shared()->pollWindowManager(); }

    // Opens the set and pumps until the poll page is shown (its event monitor installed).
    bool openAndShow() {
        // Starts opening a window set for the poll slide, then pumps up to 1000 times. A missing
        // set, window or controller at any step simply means another pump. The method gives up
        // with false if the page's event monitor never appears.
        manager()->update(pollSlide, source);
        for (int turn = 0; turn < 1000; ++turn) {
            auto set = manager()->currentWindowSet();
            auto window = set ? std::dynamic_pointer_cast<VelmoraWindow>(set->velmoraWindow()) : nullptr;
            auto controller = window ? std::dynamic_pointer_cast<WebViewController>(window->contentViewController()) : nullptr;
            if (controller && controller->isMonitoringEvents()) return true;
            platform::dispatch::runUntilIdle();
        }
        return false;
    }
};

// Allocated on first use, by whichever benchmark runs first, and never deleted, so the
// application's teardown never runs at process exit.
World& world() {
    static World* instance = new World;
    return *instance;
}

// Only the path from update() to a shown poll page is timed. Closing the set and draining its work
// run with the timer paused, so each iteration starts with no set open.
void BM_PollSlideToBothWindowsShown(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        if (!w.openAndShow()) state.SkipWithError("poll page never shown");
        state.PauseTiming();
        w.manager()->update(nullptr, nullptr);
        platform::dispatch::runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PollSlideToBothWindowsShown)->Unit(benchmark::kMicrosecond);

// What each page and each frame pays before its first script: the context and its page shim.
void BM_ScriptContextWithPageShim(benchmark::State& state) {
    // A context is built and destroyed in each iteration, so the figure covers creating it with
    // its page shim and tearing it down.
    for (auto _ : state) {
        platform::JavaScriptContext context;
        benchmark::DoNotOptimize(&context);
    }
}
BENCHMARK(BM_ScriptContextWithPageShim)->Unit(benchmark::kMicrosecond);

// The call to world() makes sure the desktop serving "/loops" is installed, even when this
// benchmark runs alone.
void BM_PageOfFifteenLoopingScripts(benchmark::State& state) {
    (void)world();
    for (auto _ : state) {
        auto view = std::make_shared<platform::WebView>();
        view->mainFrame()->load(platform::UrlRequest(platform::Url::parse(siteOrigin + "/loops")));
        // Pumps until the page stops loading, up to 100000 times. The title check confirms the
        // load actually finished instead of running out of turns.
        for (int turn = 0; turn < 100000 && view->isLoading(); ++turn) platform::dispatch::runUntilIdle();
        if (view->mainFrameTitle() != "Loops") state.SkipWithError("page never loaded");
        state.PauseTiming();
        view->close();
        state.ResumeTiming();
    }
}
// Two iterations measured in wall time, since each one holds the main thread for about a second
// and CPU time alone would not show the wait.
BENCHMARK(BM_PageOfFifteenLoopingScripts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_InputEventWithLoopingHooks(benchmark::State& state) {
    auto& w = world();
    // Set before openAndShow() so the poll window loads the page whose hooks loop.
    pollPath = "/stuck";
    if (!w.openAndShow()) state.SkipWithError("poll page never shown");
    // A letter: neither extension takes it, so every hook runs (three of them loop).
    auto event = platform::Event::keyEvent(platform::EventType::keyDown, "a", 0);
    // Each iteration runs every local event monitor with the same key-down event, so every hook of
    // the stuck page runs in each one.
    for (auto _ : state) benchmark::DoNotOptimize(platform::Event::runLocalMonitors(event));
    // Closes the set and restores the default poll path, so later benchmarks get the ordinary poll
    // page.
    w.manager()->update(nullptr, nullptr);
    platform::dispatch::runUntilIdle();
    pollPath = "/abc123?manual_poll_trigger";
}
BENCHMARK(BM_InputEventWithLoopingHooks)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_InputEventThroughManagerWithBothExtensions(benchmark::State& state) {
    auto& w = world();
    if (!w.openAndShow()) state.SkipWithError("poll page never shown");
    // The cast to the concrete manager gives access to window(window, event), which passes the
    // event to both extensions directly, without the event monitors.
    auto manager = std::dynamic_pointer_cast<PollWindowManager>(w.manager());
    auto window = manager->currentWindowSet()->velmoraWindow();
    // A letter: neither extension may take it, so both ask the page (four hooks), and it means no action.
    auto event = platform::Event::keyEvent(platform::EventType::keyDown, "a", 0);
    for (auto _ : state) benchmark::DoNotOptimize(manager->window(*window, *event));
    // Leaves the window open: the peak memory below is the application's with a poll window open.
}
BENCHMARK(BM_InputEventThroughManagerWithBothExtensions)->Unit(benchmark::kMicrosecond);

} // namespace

// Runs the registered benchmarks and then prints peak memory. The last benchmark leaves its poll
// window open, so the figure includes it.
int main(int argc, char** argv) { return velmora::bench::runReportingPeakMemory(argc, argv); }
