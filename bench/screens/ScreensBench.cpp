// Classifying Keynote's windows on the headless desktop: each window's screen is captured and
// its leftmost column compared with the presenter-view picture. The comparison only ever computes
// that column; the figures per screen size show how the whole classification, captures included,
// grows with the screens' height and width. At the end the process's peak memory is printed.
#include "framework/display/ImageComparer.h"
#include "framework/display/screen/ScreenDisplay.h"
#include "framework/display/window/ApplicationWindowCollectionIdentifier.h"
#include "framework/presentation/keynote/KeynoteWindowClassifier.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/dispatch/DispatchBackend.h"

#include "bench/support/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Kilobytes of a "VmXXX:" line of /proc/self/status; 0 when absent.
// The reference picture the framework delivers, read from the checkout.
std::shared_ptr<velmora::KeynotePresenterViewPicture> presenterViewPicture() {
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    static const auto picture = std::make_shared<velmora::KeynotePresenterViewPicture>(
        velmora::KeynotePresenterViewPicture::pngFile((root / "framework/resources/presenter-view.png").string()));
    return picture;
}

// Screens of width x height pixels side by side; Keynote's slides on the second, its presenter
// view on the first and, with three screens, a dark document window of Keynote on the third.
struct KeynoteDesktop {
    KeynoteDesktop(std::size_t screens, double width, double height) : desktop(platform::Desktop::make()) {
        for (std::size_t i = 0; i < screens; ++i)
            desktop->windowServer().addScreen(
                {static_cast<std::uint32_t>(i + 1), platform::Rect(width * static_cast<double>(i), 0, width, height), 1});
        platform::Desktop::install(desktop);
        keynote = std::make_shared<platform::KeynoteSimulation>();
        pid = desktop->addApplication(keynote);
        keynote->open({"Deck.key", "/Users/me/Deck.key", {{"first", std::nullopt, {}}, {"second", std::nullopt, {}}}});
        keynote->setShowDisplays(2, 1);
        keynote->startSlideShow(0, 1);
        if (screens > 2) {
            platform::DesktopWindow document;
            document.ownerPid = pid;
            document.ownerName = "Keynote";
            document.bounds = platform::Rect(width * 2, 0, width, height);
            document.name = "Deck.key";
            document.picture = platform::DesktopPicture::solid(platform::Rgba::opaque(58, 58, 60));
            desktop->windowServer().addWindow(document);
        }
    }
    ~KeynoteDesktop() { platform::Desktop::install(nullptr); }

    velmora::ApplicationWindows windows() const {
        return velmora::ApplicationWindowCollectionIdentifier().applicationWindows(velmora::SlideSourceId::pid(pid));
    }

    std::shared_ptr<platform::Desktop> desktop;
    std::shared_ptr<platform::KeynoteSimulation> keynote;
    pid_t pid = 0;
};

void perRow(benchmark::State& state, double height) {
    state.counters["rows"] = height;
    state.counters["ns_per_row"] = benchmark::Counter(height * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole classification of Keynote's windows, as the presentation source runs it.
void BM_ClassifyKeynoteWindows(benchmark::State& state) {
    const auto screens = static_cast<std::size_t>(state.range(0));
    const auto width = static_cast<double>(state.range(1));
    const auto height = static_cast<double>(state.range(2));
    KeynoteDesktop desktop(screens, width, height);
    const auto windows = desktop.windows();
    const velmora::KeynoteWindowClassifier classifier(nullptr, {}, presenterViewPicture());
    if (windows.size() != screens || classifier.classifyWindows(windows).size() != screens) {
        state.SkipWithError("Keynote's windows were not all classified");
        return;
    }
    for (auto _ : state) {
        auto classified = classifier.classifyWindows(windows);
        benchmark::DoNotOptimize(classified);
    }
    perRow(state, height);
}
BENCHMARK(BM_ClassifyKeynoteWindows)
    ->ArgNames({"screens", "width", "height"})
    ->Args({2, 5120, 2880})
    ->Args({3, 5120, 2880})
    ->Args({2, 5120, 1440})
    ->Args({3, 5120, 1440})
    ->Args({2, 5120, 720})
    ->Args({2, 2560, 2880})
    ->Args({2, 1280, 2880})
    ->Unit(benchmark::kMillisecond);

// The parts of one window's measurement: the capture of its screen, and the comparison of that
// capture with the reference picture.
void BM_CaptureScreen(benchmark::State& state) {
    const auto width = static_cast<double>(state.range(0));
    const auto height = static_cast<double>(state.range(1));
    KeynoteDesktop desktop(2, width, height);
    const velmora::ScreenDisplay display(platform::Screen::screens().front());
    for (auto _ : state) {
        auto capture = display.image();
        benchmark::DoNotOptimize(capture);
    }
    perRow(state, height);
}
BENCHMARK(BM_CaptureScreen)
    ->ArgNames({"width", "height"})
    ->Args({5120, 2880})
    ->Args({5120, 1440})
    ->Args({1280, 2880})
    ->Unit(benchmark::kMillisecond);

void BM_CompareCaptureWithReference(benchmark::State& state) {
    const auto width = static_cast<double>(state.range(0));
    const auto height = static_cast<double>(state.range(1));
    KeynoteDesktop desktop(2, width, height);
    const auto capture = velmora::ScreenDisplay(platform::Screen::screens().front()).image();
    const auto reference = presenterViewPicture()->image();
    if (!capture || !reference) {
        state.SkipWithError("no capture or no reference picture");
        return;
    }
    const velmora::ImageComparer comparer;
    for (auto _ : state) {
        double difference = comparer.compareImage(*capture, *reference);
        benchmark::DoNotOptimize(difference);
    }
    perRow(state, height);
}
BENCHMARK(BM_CompareCaptureWithReference)
    ->ArgNames({"width", "height"})
    ->Args({5120, 2880})
    ->Args({5120, 1440})
    ->Args({1280, 2880})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    platform::dispatch::useManualBackend();
    // Captures compose only the pixels read, so no full 5120x2880 capture (56.25 MiB) is ever made.
    return velmora::bench::runReportingPeakMemory(argc, argv);
}
