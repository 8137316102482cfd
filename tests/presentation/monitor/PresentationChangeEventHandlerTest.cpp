/*
 * Drives the presentation change monitor on a manual dispatch backend, so ticks happen only when
 * the test runs the queue or advances the virtual clock. The fixture builds the monitor through
 * its factory with a fake host and fake Keynote and PowerPoint sources. It installs in-memory
 * defaults with a half-second interval and records the helper-active and slide-source-detected
 * notifications. Tests set what each source shows and whether the host's window set is open, then
 * step ticks and compare the delegate's report strings. These include "K3" for Keynote slide 3,
 * "-K" when Keynote stops showing, and "--" for asking an open window set to close.
 */
#include "framework/core/notifications/VelmoraNotificationNames.h"
#include "framework/presentation/model/VelmoraKeys.h"
#include "framework/presentation/monitor/PresentationChangeEventHandler.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactory.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/presentation/MonitorDoubles.h"
#include "tests/presentation/SlideFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using testing::FakeHost;
using testing::FakePresentationSource;
using testing::makeSlide;
using testing::RecordingDelegate;

// The interval is registered as "timerInterval", and `nextTick` advances the virtual clock by
// exactly this much.
constexpr double interval = 0.5;

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual backend is chosen before the monitor is made, so everything it schedules
        // waits for the test to pump the queue.
        platform::dispatch::useManualBackend();
        auto defaults = std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>());
        defaults->registerDefaults({{"timerInterval", interval}});
        // Installed as the standard defaults before the factory runs; `timerInterval()` reads from
        // these standard defaults, as the interval tests below show.
        platform::UserDefaults::setStandard(defaults);

        auto made = PresentationChangeEventHandlerFactory(host).presentationChangeEventHandler({keynote, powerPoint});
        // The factory returns a general handler type. The cast checks it is this monitor class,
        // and `ASSERT_NE` ends `SetUp` early if it is not.
        monitor = std::dynamic_pointer_cast<PresentationChangeEventHandler>(made);
        ASSERT_NE(monitor, nullptr);
        // The host is given a link back to the monitor.
        host->monitor = monitor;
        monitor->setDelegate(delegate);

        auto& center = platform::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver(VelmoraNotificationNames::PresentationHelperActiveHasChanged(), nullptr,
                                            nullptr, [this](const platform::Notification& notification) {
                                                // Only the `userInfo` dictionary is kept, in arrival
                                                // order, for tests to inspect later.
                                                activeChanges.push_back(notification.userInfo);
                                            }));
        tokens.push_back(center.addObserver(VelmoraNotificationNames::SlideSourceDetected(), nullptr, nullptr,
                                            [this](const platform::Notification& notification) {
                                                detected.push_back(notification.userInfo);
                                            }));
    }

    void TearDown() override {
        // The monitor is stopped before the observers are removed. The queue is then drained so
        // any work still queued runs while the fixture's members exist.
        monitor->stop();
        for (auto& token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
        platform::dispatch::runUntilIdle();
    }

    // The first tick follows begin() at once; later ones one interval apart.
    void firstTick() { platform::dispatch::runUntilIdle(); }
    void nextTick() { platform::dispatch::advance(interval); }

    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakePresentationSource> keynote = std::make_shared<FakePresentationSource>("com.apple.iWork.Keynote");
    std::shared_ptr<FakePresentationSource> powerPoint =
        std::make_shared<FakePresentationSource>("com.microsoft.Powerpoint");
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<PresentationChangeEventHandler> monitor;
    std::vector<std::shared_ptr<platform::NotificationObserverToken>> tokens;
    std::vector<platform::Dictionary> activeChanges;
    std::vector<platform::Dictionary> detected;
};

// One tick: what each source shows, whether a poll window set is open, and the report expected
// ("" for none).
struct Tick {
    // An empty slide number means that source shows no slide on this tick.
    std::optional<int> keynoteSlide;
    std::optional<int> powerPointSlide;
    bool windowSetOpen;
    std::string report;
};

struct TickScenario {
    const char* name;
    std::vector<Tick> ticks;
};

// This lets gtest print a scenario by its name instead of dumping its bytes.
void PrintTo(const TickScenario& s, std::ostream* os) { *os << s.name; }

class MonitorTickTable : public MonitorTest, public ::testing::WithParamInterface<TickScenario> {};

TEST_P(MonitorTickTable, ReportsAtMostOneChangePerTick) {
    monitor->begin();
    bool first = true;
    for (const auto& tick : GetParam().ticks) {
        keynote->setSlide(tick.keynoteSlide ? makeSlide(*tick.keynoteSlide, "notes", 10) : nullptr);
        powerPoint->setSlide(tick.powerPointSlide ? makeSlide(*tick.powerPointSlide, "notes", 20) : nullptr);
        host->windowSetOpen = tick.windowSetOpen;
        // Reports are cleared before each tick, so every tick is checked on its own for zero or
        // one report.
        delegate->reports.clear();
        first ? firstTick() : nextTick();
        first = false;
        const std::vector<std::string> expected = tick.report.empty() ? std::vector<std::string>{}
                                                                       : std::vector<std::string>{tick.report};
        EXPECT_EQ(delegate->reports, expected);
    }
}

TEST_F(MonitorTest, ShowThatEndsOrQuitsWhileWindowSetOpenIsReportedSoTheWindowsClose) {
    monitor->begin();
    keynote->setSlide(makeSlide(3, "notes", 10));
    firstTick();
    // The poll window is up, so Keynote is not the active application and gives no slide.
    keynote->setSlide(nullptr);
    host->windowSetOpen = true;
    nextTick();
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"K3"}));
    // Keynote quits or ends its show: the change is reported although the windows are still open.
    keynote->setPresenting(false);
    nextTick();
    // Ending the show is reported even with the window set still open. In the table's
    // "ShowEndsWhileWindowSetOpen", where the source only stops giving a slide, nothing is
    // reported until the set closes.
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"K3", "-K"}));
    // Nothing is tracked any more: while the set stays open the ticks ask for it to close.
    nextTick();
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"K3", "-K", "--"}));
}

// In these tables the tick that reports is the one whose shown state differs from what was last
// tracked. PowerPoint showing slide 3 after Keynote's slide 3 is a change ("P3"). An open window
// set with nothing tracked asks for "--" on every tick. With both sources showing, the expected
// reports alternate between them: P2, K5, then P2 again.
INSTANTIATE_TEST_SUITE_P(
    Ticks, MonitorTickTable,
    ::testing::Values(
        TickScenario{"SameSlideManyTicks", {{3, {}, false, "K3"}, {3, {}, false, ""}, {3, {}, false, ""}}},
        TickScenario{"NextSlide", {{3, {}, false, "K3"}, {4, {}, false, "K4"}}},
        TickScenario{"SameNumberInAnotherApplication", {{3, {}, false, "K3"}, {3, 3, false, "P3"}}},
        TickScenario{"ShowEndsWithoutWindowSet", {{3, {}, false, "K3"}, {{}, {}, false, "-K"}, {{}, {}, false, ""}}},
        TickScenario{"ShowEndsWhileWindowSetOpen",
                     {{3, {}, false, "K3"}, {{}, {}, true, ""}, {{}, {}, true, ""}, {{}, {}, false, "-K"}}},
        TickScenario{"WindowSetOpenNothingTracked",
                     {{{}, {}, true, "--"}, {{}, {}, true, "--"}, {{}, {}, false, ""}}},
        TickScenario{"TwoShowingSourcesAlternate", {{{}, 2, false, "P2"}, {5, 2, false, "K5"}, {5, 2, false, "P2"}}}),
    [](const ::testing::TestParamInfo<TickScenario>& testCase) { return std::string(testCase.param.name); });

TEST_F(MonitorTest, SlideSourceDetectedOnEveryTickWithDetails) {
    // The fourth argument `true` gives the slide details.
    keynote->setSlide(makeSlide(3, "notes", 10, true));
    monitor->begin();
    firstTick();
    nextTick();
    nextTick();
    EXPECT_EQ(delegate->reports, std::vector<std::string>{"K3"});
    // The detection notification is posted on all three ticks, although only the first tick
    // reports a change.
    ASSERT_EQ(detected.size(), 3u);
    const auto& userInfo = detected.back();
    EXPECT_TRUE(userInfo.get(VelmoraKeys::slideSourceDetails).objectAs<SlideSourceDetailsProtocol>());
    EXPECT_TRUE(userInfo.get(VelmoraKeys::presentationDetails).objectAs<PresentationDetailsProtocol>());
    EXPECT_TRUE(userInfo.get(VelmoraKeys::slideDetails).objectAs<SlideDetailsProtocol>());
}

TEST_F(MonitorTest, SlideWithoutDetailsIsReportedButNotAnnounced) {
    // Without details the slide is still reported, but no detection notification is posted.
    keynote->setSlide(makeSlide(3, "notes", 10, false));
    monitor->begin();
    firstTick();
    EXPECT_EQ(delegate->reports, std::vector<std::string>{"K3"});
    EXPECT_TRUE(detected.empty());
}

TEST_F(MonitorTest, EditedNotesAreNoChange) {
    // Notes change between ticks while the slide number and source stay the same.
    keynote->setSlide(makeSlide(3, "before", 10));
    monitor->begin();
    firstTick();
    keynote->setSlide(makeSlide(3, "after", 10));
    nextTick();
    // Only the first report is expected, so edited notes alone do not count as a change.
    EXPECT_EQ(delegate->reports, std::vector<std::string>{"K3"});
}

TEST_F(MonitorTest, PausedTicksDoNothingUntilResumed) {
    keynote->setSlide(makeSlide(3, "notes", 10));
    // Pausing before `begin()` is allowed. Ticks then run but neither ask the source, log, report
    // nor announce.
    monitor->pause();
    monitor->begin();
    firstTick();
    nextTick();
    EXPECT_TRUE(delegate->reports.empty());
    EXPECT_FALSE(keynote->wasAsked());
    EXPECT_TRUE(host->recordingLogger->messages().empty());
    EXPECT_TRUE(detected.empty());

    monitor->resume();
    nextTick();
    EXPECT_EQ(delegate->reports, std::vector<std::string>{"K3"});
    // After resuming, the next tick reads the source, logs once and reports the slide it had
    // skipped.
    EXPECT_EQ(host->recordingLogger->messages(), std::vector<std::string>{"updating slide info"});
}

TEST_F(MonitorTest, ReportToAGoneDelegateIsDroppedButTheSlideIsTracked) {
    keynote->setSlide(makeSlide(3, "notes", 10));
    // Reports made with no delegate are dropped, yet the slide is still taken as tracked.
    delegate.reset();
    monitor->begin();
    firstTick();
    delegate = std::make_shared<RecordingDelegate>();
    monitor->setDelegate(delegate);
    nextTick();
    // The new delegate gets nothing for slide 3, because the monitor already tracks it from the
    // dropped report.
    EXPECT_TRUE(delegate->reports.empty());
    keynote->setSlide(makeSlide(4, "notes", 10));
    nextTick();
    EXPECT_EQ(delegate->reports, std::vector<std::string>{"K4"});
}

TEST_F(MonitorTest, BeginTwiceLeavesOneTimerAndAnnouncesTwice) {
    // Calling `begin()` twice posts the active notification twice, but the timer count stays at
    // one.
    monitor->begin();
    monitor->begin();
    EXPECT_TRUE(monitor->isActive());
    ASSERT_EQ(activeChanges.size(), 2u);
    // The first notification, from `begin()`, carries an empty `userInfo`.
    EXPECT_TRUE(activeChanges[0].empty());
    firstTick();
    host->recordingLogger->clear();
    nextTick();
    nextTick();
    // Two intervals give two log lines; a second timer would double that count.
    EXPECT_EQ(host->recordingLogger->messages().size(), 2u) << "one tick per interval";
}

TEST_F(MonitorTest, StopAndQuitAnnounceWithTheirFlag) {
    monitor->begin();
    monitor->stop();
    EXPECT_FALSE(monitor->isActive());
    monitor->stop();
    monitor->quit();
    // Four notifications: the one from `begin()`, one for each `stop()` (including the repeated
    // one), and one for `quit()`.
    ASSERT_EQ(activeChanges.size(), 4u);
    EXPECT_EQ(activeChanges[1].get("isQuiting").boolValue(), std::optional<bool>(false));
    EXPECT_EQ(activeChanges[2].get("isQuiting").boolValue(), std::optional<bool>(false));
    EXPECT_EQ(activeChanges[3].get("isQuiting").boolValue(), std::optional<bool>(true));

    keynote->setSlide(makeSlide(3, "notes", 10));
    nextTick();
    // After `stop()` the source is never asked again.
    EXPECT_FALSE(keynote->wasAsked()) << "no tick after stop";
}

TEST_F(MonitorTest, TrackedSlideSurvivesStopAndBegin) {
    keynote->setSlide(makeSlide(3, "notes", 10));
    monitor->begin();
    firstTick();
    monitor->stop();
    // Stopping and beginning again keeps the tracked slide, so the same slide 3 is not reported a
    // second time.
    monitor->begin();
    firstTick();
    EXPECT_EQ(delegate->reports, std::vector<std::string>{"K3"});
}

TEST_F(MonitorTest, DelegateThatRestartsTheMonitorDoesNotDoubleTick) {
    // The report runs while its tick is still open; a begin() from inside it must not start a
    // second tick alongside.
    delegate->onReport = [this](const std::string&) { monitor->begin(); };
    keynote->setSlide(makeSlide(3, "notes", 10));
    monitor->begin();
    firstTick();
    keynote->setSlide(makeSlide(4, "notes", 10));
    nextTick();
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"K3", "K4"}));
}

TEST_F(MonitorTest, ReplacedTimerTicksAsSoonAsTheTickWaitingInItsReportEnds) {
    // On threads the new timer's first tick arrives on its own queue while the old tick still
    // waits in its report; pumping inside the report plays that out on the virtual clock.
    bool restarted = false;
    std::size_t ticksDuringReport = 0;
    // The report runs only once: it shows slide 4, replaces the timer and pumps the queue while
    // the old tick is still inside its report.
    delegate->onReport = [&](const std::string&) {
        if (restarted) return;
        restarted = true;
        keynote->setSlide(makeSlide(4, "notes", 10));
        monitor->begin();
        platform::dispatch::runUntilIdle();
        ticksDuringReport = host->recordingLogger->messages().size();
    };
    keynote->setSlide(makeSlide(3, "notes", 10));
    const auto start = platform::DispatchTime::now();
    monitor->begin();
    firstTick();

    EXPECT_EQ(ticksDuringReport, 1u) << "no tick alongside the one in its report";
    // The clock has not moved, so the new timer's first tick came straight after the old tick's
    // report ended.
    EXPECT_EQ(platform::DispatchTime::now(), start);
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"K3", "K4"})) << "the new timer ticked at once";
    EXPECT_EQ(host->recordingLogger->messages().size(), 2u);

    // Then one tick per interval, counted from that first tick.
    platform::dispatch::advance(interval * 0.9);
    EXPECT_EQ(host->recordingLogger->messages().size(), 2u);
    nextTick();
    EXPECT_EQ(host->recordingLogger->messages().size(), 3u);
}

TEST_F(MonitorTest, TimerStoppedWhileItsFirstTickWasHeldBackStaysSilent) {
    bool stopped = false;
    // Inside the first report a new timer is started, its first tick is held back, and the monitor
    // is stopped before that tick can run.
    delegate->onReport = [&](const std::string&) {
        if (stopped) return;
        stopped = true;
        monitor->begin();
        platform::dispatch::runUntilIdle();  // the new timer's first tick arrives and is held back
        monitor->stop();
    };
    keynote->setSlide(makeSlide(3, "notes", 10));
    monitor->begin();
    firstTick();
    nextTick();
    nextTick();
    // Only the first tick ever logged, so the held-back tick and every later one stayed silent
    // after `stop()`.
    EXPECT_EQ(host->recordingLogger->messages().size(), 1u);
    EXPECT_FALSE(monitor->isActive());
}

TEST_F(MonitorTest, FindsSourcesByIdentifier) {
    // Sources are found by their identifier string, and an unknown identifier gives null.
    EXPECT_EQ(monitor->presentationSource("com.microsoft.Powerpoint"), powerPoint);
    EXPECT_EQ(monitor->presentationSource("com.apple.iWork.Keynote"), keynote);
    EXPECT_EQ(monitor->presentationSource("com.example.Other"), nullptr);
}

TEST_F(MonitorTest, TicksWithoutAnyHostStillReport) {
    // A monitor made without a host still tracks and reports, including "-K" when Keynote stops
    // giving a slide.
    auto bare = PresentationChangeEventHandler::make({keynote});
    auto bareDelegate = std::make_shared<RecordingDelegate>();
    bare->setDelegate(bareDelegate);
    keynote->setSlide(makeSlide(3, "notes", 10));
    bare->begin();
    firstTick();
    keynote->setSlide(nullptr);
    nextTick();
    EXPECT_EQ(bareDelegate->reports, (std::vector<std::string>{"K3", "-K"}));
    bare->stop();
}

struct IntervalCase {
    double setting;
    double expected;
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.setting; }

class TimerIntervalTable : public ::testing::TestWithParam<IntervalCase> {};

// Each setting is installed as the standard defaults before `timerInterval()` reads it.
TEST_P(TimerIntervalTable, NeverSpinsNorStalls) {
    auto defaults = std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>());
    defaults->registerDefaults({{"timerInterval", GetParam().setting}});
    platform::UserDefaults::setStandard(defaults);
    EXPECT_DOUBLE_EQ(PresentationChangeEventHandler::timerInterval(), GetParam().expected);
}

// By these cases, values in range pass through unchanged and 0.001 is raised to 0.05. 3600 is
// lowered to 60, while zero, negative, NaN and infinite settings fall back to 0.5.
INSTANTIATE_TEST_SUITE_P(Settings, TimerIntervalTable,
                         ::testing::Values(IntervalCase{0.5, 0.5}, IntervalCase{2.0, 2.0}, IntervalCase{0, 0.5},
                                           IntervalCase{-1, 0.5}, IntervalCase{0.001, 0.05},
                                           IntervalCase{3600, 60}, IntervalCase{std::nan(""), 0.5},
                                           IntervalCase{HUGE_VAL, 0.5}));

TEST(TimerInterval, AbsentSettingReadsAsTheDefault) {
    platform::UserDefaults::setStandard(
        std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>()));
    // With no registered value, the interval is 0.5.
    EXPECT_DOUBLE_EQ(PresentationChangeEventHandler::timerInterval(), 0.5);
}

} // namespace
} // namespace velmora
