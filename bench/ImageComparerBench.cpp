// Comparing full-screen captures by their leftmost column. The cost should follow the captures'
// height and not their width, since only that column is ever computed. At the end the process's
// peak resident memory is printed.
#include "framework/display/ImageComparer.h"
#include "platform/desktop/Desktop.h"
#include "platform/graphics/DisplayServices.h"

#include "bench/support/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using platform::BitmapImage;
using platform::Rgba;

// Kilobytes of a "VmXXX:" line of /proc/self/status; 0 when absent.
std::shared_ptr<const velmora::Image> capture(std::size_t width, std::size_t height, unsigned seed) {
    auto bitmap = std::make_shared<BitmapImage>(width, height, (width * 4 + 63) / 64 * 64);
    unsigned state = seed;
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap->row(y);
        for (std::size_t i = 0; i < width * 4; i += 4) {
            state = state * 1103515245u + 12345u;
            p[i] = static_cast<std::uint8_t>(state >> 24);
            p[i + 1] = static_cast<std::uint8_t>(state >> 16);
            p[i + 2] = static_cast<std::uint8_t>(state >> 8);
            p[i + 3] = 255;
        }
    }
    return velmora::BitmapImageAdapter::make(bitmap);
}

// Two synthetic captures of the given width and height. Reading a column of a wide capture
// strides a whole row per pixel, so wide captures pay a cache miss per row; the 4-pixel-wide
// cases show the cost of the computation alone.
void BM_CompareCaptures(benchmark::State& state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    const auto height = static_cast<std::size_t>(state.range(1));
    auto a = capture(width, height, 1);
    auto b = capture(width, height, 2);
    const velmora::ImageComparer comparer;
    double score = 0;
    for (auto _ : state) {
        score = comparer.compareImage(*a, *b);
        benchmark::DoNotOptimize(score);
    }
    state.counters["rows"] = static_cast<double>(height);
    state.counters["ns_per_row"] = benchmark::Counter(static_cast<double>(height) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["score"] = score;
}
BENCHMARK(BM_CompareCaptures)
    ->ArgNames({"width", "height"})
    ->Args({5120, 360})
    ->Args({5120, 720})
    ->Args({5120, 1440})
    ->Args({5120, 2880})
    ->Args({640, 2880})
    ->Args({1280, 2880})
    ->Args({4, 2880})
    ->Args({4, 360})
    ->Unit(benchmark::kMicrosecond);

// Two real captures of a 5120x2880 display (2560x1440 points at 2x) of the headless desktop:
// a presenter view and a slide.
void BM_CompareDisplayCaptures(benchmark::State& state) {
    auto desktop = platform::Desktop::make();
    const auto display = desktop->windowServer().addScreen({0, platform::Rect(0, 0, 2560, 1440), 2});
    platform::DesktopWindow window;
    window.bounds = platform::Rect(0, 0, 2560, 1440);
    window.name = "presenter";
    window.picture = platform::DesktopPicture::presenterView();
    const auto number = desktop->windowServer().addWindow(window);
    platform::Desktop::install(desktop);
    auto presenter = velmora::BitmapImageAdapter::make(platform::displayCreateImage(display));
    desktop->windowServer().updateWindow(number, [](platform::DesktopWindow& w) {
        w.picture = platform::DesktopPicture::slide(1);
    });
    auto slide = velmora::BitmapImageAdapter::make(platform::displayCreateImage(display));
    if (!presenter || !slide) {
        state.SkipWithError("no capture");
        return;
    }
    const velmora::ImageComparer comparer;
    double score = 0;
    for (auto _ : state) {
        score = comparer.compareImage(*slide, *presenter);
        benchmark::DoNotOptimize(score);
    }
    state.counters["width"] = static_cast<double>(presenter->width());
    state.counters["height"] = static_cast<double>(presenter->height());
    state.counters["score"] = score;
    platform::Desktop::install(nullptr);
}
BENCHMARK(BM_CompareDisplayCaptures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Whole-process figures: two 5120x2880 captures alone take about 2 x 57.6 MiB.
    return velmora::bench::runReportingPeakMemory(argc, argv);
}
