// The monitor on real threads (threaded dispatch backend): the test thread runs the main loop and
// is the main thread. Meant for the ThreadSanitizer build; it passes in every build.
#include "framework/presentation/monitor/PresentationChangeEventHandler.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/presentation/MonitorDoubles.h"
#include "tests/presentation/SlideFixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace velmora {
namespace {

using testing::FakeHost;
using testing::FakePresentationSource;
using testing::makeSlide;
using testing::RecordingDelegate;

TEST(PresentationChangeEventHandlerThreads, MainThreadActsWhileATickWaitsInItsReport) {
    auto defaults = std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>());
    defaults->registerDefaults({{"timerInterval", 0.05}});
    platform::UserDefaults::setStandard(defaults);

    auto host = std::make_shared<FakeHost>();
    auto keynote = std::make_shared<FakePresentationSource>("com.apple.iWork.Keynote");
    auto monitor = PresentationChangeEventHandler::make({keynote}, host);
    host->monitor = monitor;
    auto delegate = std::make_shared<RecordingDelegate>();
    monitor->setDelegate(delegate);

    // Every read shows a new slide, so every tick ends in a report. Before handing the slide out,
    // the tick queues main-thread work that replaces the timer, pauses, resumes and flips the
    // window flag; that work runs while the tick waits in its report.
    std::atomic<int> slideNumber{0};
    std::atomic<int> readsInProgress{0};
    std::atomic<bool> overlapped{false};
    keynote->setOnRead([&] {
        if (readsInProgress.fetch_add(1) != 0) overlapped = true;
        keynote->setSlide(makeSlide(++slideNumber, "notes", 10));
        platform::DispatchQueue::main()->async([&] {
            monitor->begin();
            monitor->pause();
            host->windowSetOpen = !host->windowSetOpen;
            monitor->resume();
        });
        readsInProgress.fetch_sub(1);
    });

    constexpr std::size_t wanted = 20;
    bool timedOut = false;
    delegate->onReport = [&](const std::string&) {
        if (delegate->reports.size() == wanted) {
            monitor->stop();
            platform::dispatch::stopMainLoop();
        }
    };
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + 30.0, [&] {
        timedOut = true;
        monitor->stop();
        platform::dispatch::stopMainLoop();
    });

    platform::DispatchQueue::main()->async([&] { monitor->begin(); });
    platform::dispatch::runMainLoop();

    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(overlapped.load());
    EXPECT_GE(delegate->reports.size(), wanted);
    EXPECT_FALSE(monitor->isActive());
    // Releases a tick that might still wait for the main queue, and the workers.
    platform::dispatch::shutdown();
}

} // namespace
} // namespace velmora
