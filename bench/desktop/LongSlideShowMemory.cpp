// A long Keynote show on the headless desktop: 200 slides shown one after the other on a 2x
// screen with a presenter view, and the process's resident memory (VmRSS) after 20, 100 and 200
// slides. Every slide's picture is drawn when its window is shown; the figures should stay flat.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/WindowServer.h"
#include "platform/dispatch/DispatchBackend.h"

#include "bench/support/PeakMemory.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main() {
    platform::dispatch::useManualBackend();
    auto desktop = platform::Desktop::make();
    desktop->windowServer().addScreen({1, platform::Rect(0, 0, 1920, 1080), 2});
    desktop->windowServer().addScreen({2, platform::Rect(1920, 0, 1920, 1080), 2});
    platform::Desktop::install(desktop);
    auto keynote = std::make_shared<platform::KeynoteSimulation>();
    desktop->addApplication(keynote);

    constexpr int slides = 200;
    platform::SimulatedPresentation deck{"Long.key", "/Users/me/Long.key", {}};
    for (int i = 1; i <= slides; ++i) deck.slides.push_back({"notes of slide " + std::to_string(i), std::nullopt, {}});
    keynote->open(deck);
    keynote->setShowDisplays(2, 1);
    keynote->startSlideShow(0, 1);

    std::printf("resident memory at slide 1 (VmRSS): %ld kB\n", velmora::bench::statusKilobytes("VmRSS"));
    for (int shown = 2; shown <= slides; ++shown) {
        if (!keynote->showNext()) {
            std::printf("the show stopped at slide %d\n", shown - 1);
            return 1;
        }
        if (shown == 20 || shown == 100 || shown == 200)
            std::printf("resident memory after %d slides (VmRSS): %ld kB\n", shown,
                        velmora::bench::statusKilobytes("VmRSS"));
    }
    platform::Desktop::install(nullptr);
    return 0;
}
