/*
 * Wraps a recording application source in ApplicationPresentationSource and runs it on a manual
 * dispatch backend, so virtual time moves only when the test advances it. It checks that the
 * current slide comes from the first active instance the repository lists. An action first
 * activates the process that showed the slide and pauses the change monitor. It then waits the
 * clamped postActivateDelay setting and sends the command before the monitor resumes. Presenting
 * state, screens and identity pass through to the wrapped parts.
 */
#include "framework/presentation/monitor/PresentationChangeEventHandler.h"
#include "framework/presentation/source/ApplicationPresentationSource.h"
#include "framework/presentation/source/ApplicationRepository.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/presentation/FakeActiveApplication.h"
#include "tests/presentation/MonitorDoubles.h"
#include "tests/presentation/SlideFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using testing::FakeActiveApplication;
using testing::FakeHost;
using testing::makeSlide;

// Records what it was asked, with the virtual time of each command.
class RecordingApplicationSource final : public ApplicationSourceProtocol {
public:
    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> slide(const ActiveApplicationProtocol& application) const override {
        // Each read records the pid, and the slide is tagged with the same pid, so later actions
        // on it target that process.
        readFrom.push_back(application.processIdentifier());
        return makeSlide(1, "", application.processIdentifier());
    }
    void showNextSlide(const ActiveApplicationProtocol& application) const override { record("next", application); }
    void showPreviousSlide(const ActiveApplicationProtocol& application) const override {
        record("previous", application);
    }
    void endSlideShow(const ActiveApplicationProtocol& application) const override { record("exit", application); }
    bool isPlayingSlideShow(const ActiveApplicationProtocol& application) const override {
        // A process counts as playing only if the test put its pid into playing.
        return playing.count(application.processIdentifier()) > 0;
    }
    ClassifiedWindows classifyWindows(const ApplicationWindows& windows) const override {
        ClassifiedWindows result;
        // Marks every window as a presenter view; the screens test never hands any windows in.
        for (const auto& window : windows) result.push_back({WindowClassification::presenterView, window});
        return result;
    }

    struct Command {
        std::string name;
        std::int32_t pid;
        double time;
        bool monitorPaused;
    };
    mutable std::vector<std::int32_t> readFrom;
    mutable std::vector<Command> commands;
    std::shared_ptr<PresentationChangeEventHandler> monitor;
    std::set<std::int32_t> playing;

private:
    void record(const std::string& name, const ActiveApplicationProtocol& application) const {
        // The time comes from the dispatch clock, which is virtual under the manual backend. The
        // monitor's pause state is captured at send time, showing whether the command went out
        // before the monitor resumed.
        commands.push_back({name, application.processIdentifier(), platform::DispatchTime::now().seconds,
                            monitor && monitor->isPaused()});
    }
    PresentationSourceMetadata metadata_{"com.apple.iWork.Keynote"};
};

class NoWindows final : public ApplicationWindowCollectionIdentifierProtocol {
public:
    ApplicationWindows applicationWindows(SlideSourceId id) const override {
        // Records the id asked for and returns no windows, which lets the screens test check both
        // the id and the empty result.
        askedFor = id;
        return {};
    }
    mutable std::optional<SlideSourceId> askedFor;
};

class ApplicationPresentationSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scheduled work runs only when advance or runUntilIdle is called, so timings are exact.
        platform::dispatch::useManualBackend();
        // Most tests use a one-second delay.
        setDelay(1.0);
        monitor = PresentationChangeEventHandler::make({}, host);
        // The host and the recording source share this monitor, so recorded commands can report
        // whether it was paused.
        host->monitor = monitor;
        applicationSource->monitor = monitor;
    }

    void setDelay(platform::Value delay) {
        auto defaults = std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>());
        // A null value registers nothing, leaving the setting absent; each call installs fresh
        // in-memory defaults as the standard ones.
        if (!delay.isNull()) defaults->registerDefaults({{"postActivateDelay", delay}});
        platform::UserDefaults::setStandard(defaults);
    }

    ApplicationPresentationSource source() {
        auto repository = std::make_shared<ApplicationRepository>([this](const std::string& identifier) {
            // The repository lists instances only for the wrapped source's identifier; any other
            // identifier gets none.
            return identifier == "com.apple.iWork.Keynote" ? instances : ActiveApplications{};
        });
        return ApplicationPresentationSource(
            applicationSource, repository, windows,
            [this](std::int32_t pid) -> std::shared_ptr<const ActivatableApplicationProtocol> {
                auto found = running.find(pid);
                // A pid missing from running gives null, which is how a process that quit is
                // modelled.
                return found == running.end() ? nullptr : found->second;
            },
            host);
    }

    double now() const { return platform::DispatchTime::now().seconds; }

    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<PresentationChangeEventHandler> monitor;
    std::shared_ptr<RecordingApplicationSource> applicationSource = std::make_shared<RecordingApplicationSource>();
    std::shared_ptr<NoWindows> windows = std::make_shared<NoWindows>();
    ActiveApplications instances;
    std::map<std::int32_t, std::shared_ptr<FakeActiveApplication>> running;
};

TEST_F(ApplicationPresentationSourceTest, ReadsTheFirstActiveInstance) {
    instances = {std::make_shared<FakeActiveApplication>(1, false), std::make_shared<FakeActiveApplication>(2, true),
                 std::make_shared<FakeActiveApplication>(3, true)};
    auto slide = source().currentSlide();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(applicationSource->readFrom, std::vector<std::int32_t>{2});
}

TEST_F(ApplicationPresentationSourceTest, NoSlideWhileNoInstanceIsActive) {
    instances = {std::make_shared<FakeActiveApplication>(1, false)};
    EXPECT_EQ(source().currentSlide(), nullptr);
    // No active instance means the wrapped source is never asked at all.
    EXPECT_TRUE(applicationSource->readFrom.empty());
}

TEST_F(ApplicationPresentationSourceTest, CommandFollowsTheDelayWithTheMonitorPaused) {
    auto keynote = std::make_shared<FakeActiveApplication>(7, false);
    running[7] = keynote;
    const double start = now();
    source().activatePresentation(makeSlide(3, "", 7), PresentationAction::next);

    EXPECT_TRUE(monitor->isPaused());
    // The activation happens at once; the command waits for the delay.
    EXPECT_EQ(keynote->activations(), 1);
    platform::dispatch::advance(0.9);
    EXPECT_TRUE(applicationSource->commands.empty());
    EXPECT_TRUE(monitor->isPaused());

    // At exactly 1.0 seconds the command is sent while the monitor is still paused, and then the
    // monitor resumes.
    platform::dispatch::advance(0.1);
    ASSERT_EQ(applicationSource->commands.size(), 1u);
    const auto& command = applicationSource->commands[0];
    EXPECT_EQ(command.name, "next");
    EXPECT_EQ(command.pid, 7);
    EXPECT_DOUBLE_EQ(command.time - start, 1.0);
    EXPECT_TRUE(command.monitorPaused) << "the command is sent before the monitor resumes";
    EXPECT_FALSE(monitor->isPaused());
}

TEST_F(ApplicationPresentationSourceTest, ZeroDelaySendsOnALaterTurn) {
    setDelay(0.0);
    running[7] = std::make_shared<FakeActiveApplication>(7);
    source().activatePresentation(makeSlide(3, "", 7), PresentationAction::previous);
    // Even a zero delay defers the command to a later dispatch turn rather than sending it inside
    // the call.
    EXPECT_TRUE(applicationSource->commands.empty());
    platform::dispatch::runUntilIdle();
    ASSERT_EQ(applicationSource->commands.size(), 1u);
    EXPECT_EQ(applicationSource->commands[0].name, "previous");
}

struct DelayCase {
    platform::Value setting;
    double expected;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.setting.description(); }

class PostActivateDelayTable : public ApplicationPresentationSourceTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(PostActivateDelayTable, DelayIsKeptSane) {
    setDelay(GetParam().setting);
    running[7] = std::make_shared<FakeActiveApplication>(7);
    const double start = now();
    source().activatePresentation(makeSlide(3, "", 7), PresentationAction::exit);
    // Eleven seconds exceeds the largest clamped delay, so every case has sent its command by
    // then.
    platform::dispatch::advance(11);
    ASSERT_EQ(applicationSource->commands.size(), 1u);
    EXPECT_DOUBLE_EQ(applicationSource->commands[0].time - start, GetParam().expected);
}

// An absent setting and the text "3" both give 0; 2.5 is kept; a negative value and NaN fall back
// to 1.0; 600 is capped at 10.
INSTANTIATE_TEST_SUITE_P(Settings, PostActivateDelayTable,
                         ::testing::Values(DelayCase{platform::Value(), 0.0}, DelayCase{2.5, 2.5},
                                           DelayCase{-1.0, 1.0}, DelayCase{std::nan(""), 1.0},
                                           DelayCase{600.0, 10.0}, DelayCase{"3", 0.0}));

TEST_F(ApplicationPresentationSourceTest, TwoActionsEachWaitTheirOwnDelay) {
    running[7] = std::make_shared<FakeActiveApplication>(7);
    const double start = now();
    source().activatePresentation(makeSlide(3, "", 7), PresentationAction::next);
    platform::dispatch::advance(0.4);
    // The second action starts at 0.4, so it is due at 1.4, while the first is due at 1.0.
    source().activatePresentation(makeSlide(4, "", 7), PresentationAction::next);
    platform::dispatch::advance(0.6);
    ASSERT_EQ(applicationSource->commands.size(), 1u);
    // The first command resumes the monitor even though the second is still waiting.
    EXPECT_FALSE(monitor->isPaused()) << "the first command resumes the monitor";
    platform::dispatch::advance(0.5);
    ASSERT_EQ(applicationSource->commands.size(), 2u);
    EXPECT_DOUBLE_EQ(applicationSource->commands[0].time - start, 1.0);
    EXPECT_DOUBLE_EQ(applicationSource->commands[1].time - start, 1.4);
}

TEST_F(ApplicationPresentationSourceTest, ActionsHandedOverTogetherFollowOneActivationInTheirOrder) {
    auto keynote = std::make_shared<FakeActiveApplication>(7, false);
    running[7] = keynote;
    const double start = now();
    // Three actions handed over together share one activation and one delay, and all are sent at
    // 1.0 in the order given.
    source().activatePresentationWithActions(
        makeSlide(3, "", 7), {PresentationAction::next, PresentationAction::previous, PresentationAction::exit});
    EXPECT_EQ(keynote->activations(), 1);
    EXPECT_TRUE(monitor->isPaused());
    platform::dispatch::advance(1.0);
    std::vector<std::string> names;
    for (const auto& command : applicationSource->commands) {
        names.push_back(command.name);
        EXPECT_DOUBLE_EQ(command.time - start, 1.0);
        EXPECT_TRUE(command.monitorPaused);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"next", "previous", "exit"}));
    EXPECT_FALSE(monitor->isPaused());
}

TEST_F(ApplicationPresentationSourceTest, WithoutActionsOnlyTheFocusGoesBack) {
    auto keynote = std::make_shared<FakeActiveApplication>(7, false);
    running[7] = keynote;
    source().activatePresentationWithActions(makeSlide(3, "", 7), {});
    EXPECT_EQ(keynote->activations(), 1);
    // With no actions there is nothing to wait for, so the monitor is never paused.
    EXPECT_FALSE(monitor->isPaused());
    platform::dispatch::advance(5);
    EXPECT_TRUE(applicationSource->commands.empty());
    // A process that quit gets nothing.
    source().activatePresentationWithActions(makeSlide(3, "", 9), {});
    EXPECT_EQ(keynote->activations(), 1);
}

TEST_F(ApplicationPresentationSourceTest, PresentsWhileTheProcessThatShowedTheSlideRunsAndPlays) {
    running[7] = std::make_shared<FakeActiveApplication>(7, false);
    running[8] = std::make_shared<FakeActiveApplication>(8, false);
    // Presenting needs both a running process and a playing show: 7 has both, 8 is running but not
    // playing, and 9 is playing but not running.
    applicationSource->playing = {7, 9};
    EXPECT_TRUE(source().isPresenting(*makeSlide(3, "", 7)));
    EXPECT_FALSE(source().isPresenting(*makeSlide(3, "", 8))) << "its show ended";
    EXPECT_FALSE(source().isPresenting(*makeSlide(3, "", 9))) << "it quit";
}

TEST_F(ApplicationPresentationSourceTest, NothingForAProcessThatQuit) {
    source().activatePresentation(makeSlide(3, "", 7), PresentationAction::next);
    // With pid 7 absent from running, the monitor is never paused and no command is scheduled.
    EXPECT_FALSE(monitor->isPaused());
    platform::dispatch::advance(5);
    EXPECT_TRUE(applicationSource->commands.empty());
}

TEST_F(ApplicationPresentationSourceTest, CommandGoesToTheProcessThatShowedTheSlide) {
    running[7] = std::make_shared<FakeActiveApplication>(7, false);
    // Pid 8 is active, yet the command goes to pid 7, the process that showed the slide.
    running[8] = std::make_shared<FakeActiveApplication>(8, true);
    source().activatePresentation(makeSlide(3, "", 7), PresentationAction::exit);
    platform::dispatch::advance(1);
    ASSERT_EQ(applicationSource->commands.size(), 1u);
    EXPECT_EQ(applicationSource->commands[0].pid, 7);
}

TEST_F(ApplicationPresentationSourceTest, ScreensAreNeverNone) {
    // With no windows found, screens still returns a display set, just an empty one.
    auto screens = source().screens(SlideSourceId::pid(7));
    ASSERT_NE(screens, nullptr);
    EXPECT_TRUE(screens->classifiedWindows().empty());
    // The slide source id is forwarded unchanged to the window collection.
    EXPECT_EQ(windows->askedFor, SlideSourceId::pid(7));
}

TEST_F(ApplicationPresentationSourceTest, PassesTheWrappedSourcesIdentity) {
    auto wrapped = source();
    EXPECT_EQ(wrapped.metadata().identifier, "com.apple.iWork.Keynote");
    // Both the metadata and the presentation source id come from the wrapped source's metadata.
    EXPECT_EQ(wrapped.presentationSourceId(), "com.apple.iWork.Keynote");
    EXPECT_TRUE(wrapped.openPresentations().empty());
}

} // namespace
} // namespace velmora
