// Scenario files: the shipped example, playing a timeline on the virtual clock, and clear errors
// for files that do not describe a scenario.
#include "platform/desktop/Scenario.h"

#include "platform/desktop/KeynoteSimulation.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// VELMORA_SOURCE_DIR wins when it is set. Otherwise four parent_path steps lead from
// tests/platform/desktop/ScenarioTest.cpp up to the directory holding examples/.
std::string sourceDirectory() {
    const char* dir = std::getenv("VELMORA_SOURCE_DIR");
    return dir ? dir : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
}

class ScenarioTest : public ::testing::Test {
protected:
    // The manual backend means timeline actions run only as the test advances the virtual clock.
    void SetUp() override { dispatch::useManualBackend(); }

    TraceCapture trace;
};

// The example has two screens, the second starting at x 1920 to the right of the first. It has a
// `keynote` whose first presentation has 5 slides, one running application with the identifier
// checked below, and a non-empty timeline.
TEST_F(ScenarioTest, ExampleDescribesKeynoteOnTwoScreensWithPollCodes) {
    auto result = Scenario::load(sourceDirectory() + "/examples/keynote-five-slides.json");
    ASSERT_TRUE(result) << result.error;
    auto desktop = result.scenario->desktop();
    ASSERT_EQ(desktop->screens().size(), 2u);
    EXPECT_EQ(desktop->screens()[1].bounds, Rect(1920, 0, 1920, 1080));
    auto keynote = desktop->firstApplication<KeynoteSimulation>();
    ASSERT_TRUE(keynote);
    EXPECT_EQ(keynote->slideCount(0), 5u);
    EXPECT_EQ(desktop->runningApplications("com.apple.finder").size(), 1u);
    EXPECT_FALSE(result.scenario->actions().empty());
}

// The timeline's timing, as these checks see it: no show at 0.5 s, slide 1 with `keynote` active
// by 1.5 s, slide 2 by 3.0 s, and quit, with the handler called, within 23 s.
TEST_F(ScenarioTest, ExampleTimelinePlaysOnTheMainQueue) {
    auto result = Scenario::load(sourceDirectory() + "/examples/keynote-five-slides.json");
    ASSERT_TRUE(result) << result.error;
    auto desktop = result.scenario->desktop();
    auto keynote = desktop->firstApplication<KeynoteSimulation>();
    bool quit = false;
    desktop->setQuitHandler([&] { quit = true; });

    result.scenario->play();
    dispatch::advance(0.5);
    EXPECT_FALSE(keynote->isPlaying());
    dispatch::advance(1.0);  // 1.5 s
    EXPECT_EQ(keynote->currentSlideNumber(), 1);
    EXPECT_TRUE(keynote->isActive());
    dispatch::advance(1.5);  // 3.0 s: one right arrow
    EXPECT_EQ(keynote->currentSlideNumber(), 2);
    dispatch::advance(20);
    EXPECT_TRUE(keynote->isTerminated());
    EXPECT_TRUE(quit);
    EXPECT_TRUE(trace.contains("keynote: slide 2 of 5"));
    EXPECT_TRUE(trace.contains("scenario: quitDemo"));
}

// An action without "process" is played by main. Here main plays the actions at 1 and 3 and the
// observer plays the one at 2. Trace lines begin with the time since the trace restarted, and with
// "[observer]" when that tag is set. Any other process name is refused.
TEST_F(ScenarioTest, EachProcessPlaysOnlyItsOwnActionsAndTheObserverTagsItsLines) {
    constexpr const char* json = R"({"timeline": [
        {"at": 1, "action": "quitDemo"},
        {"at": 2, "action": "quitDemo", "process": "observer"},
        {"at": 3, "action": "quitDemo", "process": "main"}]})";
    auto result = Scenario::parse(json, "/tmp");
    ASSERT_TRUE(result) << result.error;
    const struct {
        ScenarioProcess process;
        std::vector<double> quitTimes;
        std::string lineStart;
    } cases[] = {{ScenarioProcess::main, {1, 3}, "  1.000 scenario: quitDemo"},
                 {ScenarioProcess::observer, {2}, "  2.000 [observer] scenario: quitDemo"}};
    for (const auto& c : cases) {
        // Each case starts from an empty capture. The tag is set for the process being played, and
        // restart makes line times count from this play.
        Trace::shared().clearCaptured();
        Trace::shared().setProcessTag(c.process == ScenarioProcess::observer ? "observer" : "");
        Trace::shared().restart();
        std::vector<double> quitTimes;
        // The virtual clock keeps running across both cases, so quit times are measured from this
        // case's start.
        const double start = DispatchTime::now().seconds;
        result.scenario->desktop()->setQuitHandler([&] { quitTimes.push_back(DispatchTime::now().seconds - start); });
        // Playing the same scenario a second time, for the other process, is allowed here.
        result.scenario->play(c.process);
        dispatch::advance(5);
        EXPECT_EQ(quitTimes, c.quitTimes);
        ASSERT_FALSE(trace.lines().empty());
        EXPECT_EQ(trace.lines().front(), c.lineStart);
    }
    Trace::shared().setProcessTag("");
    EXPECT_FALSE(Scenario::parse(R"({"timeline": [{"at": 1, "action": "quitDemo", "process": "other"}]})", "/tmp"));
}

// Actions due together (as late ones are when the main queue falls behind) run one at a time,
// each behind the work the one before it queued, whatever order the file lists them in.
TEST_F(ScenarioTest, AnActionRunsAfterTheWorkTheOneBeforeItQueued) {
    // The times are out of order, and two actions share time 1.
    auto result = Scenario::parse(R"({"timeline": [
        {"at": 1, "action": "chooseMenuItem", "title": "Quit"},
        {"at": 0.5, "action": "chooseMenuItem", "title": "Send Feedback..."},
        {"at": 1, "action": "chooseMenuItem", "title": "About Velmora"}]})", "/tmp");
    ASSERT_TRUE(result) << result.error;
    std::vector<std::string> events;
    // As the status item does: the choice is taken now, the menu item acts on a later turn.
    result.scenario->desktop()->statusBar().setChooseHandler([&](const std::string& title) {
        events.push_back("chose " + title);
        // The posted work goes onto the main queue. The expectations show it runs before the next
        // action's choice.
        DispatchQueue::main()->async([&events, title] { events.push_back("opened " + title); });
        return true;
    });
    result.scenario->play();
    // At 0.5 s only the earliest action is due, though the file lists it second.
    dispatch::advance(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"chose Send Feedback...", "opened Send Feedback..."}));
    dispatch::advance(1);
    // The two actions due at 1 keep the file's order among themselves, Quit before About Velmora,
    // and each one's queued work runs in between.
    EXPECT_EQ(events, (std::vector<std::string>{"chose Send Feedback...", "opened Send Feedback...", "chose Quit",
                                                "opened Quit", "chose About Velmora", "opened About Velmora"}));
}

// A picture can be a PNG file named relative to the scenario's directory, a colour written as a
// hex string, or a built-in look name. A window's owner can be given by application name or by
// bundle identifier. A missing window name stays empty.
TEST_F(ScenarioTest, PicturesComeFromColoursBuiltInLooksAndPngFilesNextToTheScenario) {
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-scenario-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(sourceDirectory() + "/examples/presenter-view.png", dir / "look.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "scenario.json") << R"({
      "applications": [ { "type": "application", "bundleIdentifier": "com.example.viewer", "name": "Viewer" } ],
      "windows": [ { "owner": "Viewer", "frame": [0, 0, 100, 100], "picture": { "png": "look.png" } },
                   { "owner": "com.example.viewer", "name": "Red", "frame": [0, 0, 10, 10], "picture": "#ff000080" },
                   { "owner": "Viewer", "frame": [0, 0, 10, 10], "picture": "presenter-view", "layer": 3 } ] })";
    auto result = Scenario::load((dir / "scenario.json").string());
    // The directory is removed right after load, so load must already have read the PNG.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(result) << result.error;
    // As the checks show, windows() lists the layer 3 window first, then of the two at the default
    // layer the one added later.
    auto windows = result.scenario->desktop()->windowServer().windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].picture.description(), "presenter view");
    // "#ff000080" reads as red 255, green 0, blue 0, alpha 128.
    EXPECT_EQ(windows[1].picture.colour(), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(windows[1].name, "Red");
    ASSERT_TRUE(windows[2].picture.image());
    // The PNG copied from the examples directory is 640 pixels wide.
    EXPECT_EQ(windows[2].picture.image()->width(), 640u);
    EXPECT_FALSE(windows[2].name);  // no title given: the window list shows none
}

// A waiting action holds the timeline until our own window of that title is on screen showing
// the text: however long that takes, the actions after it run right after, in order.
TEST_F(ScenarioTest, WaitForWindowHoldsTheTimelineUntilTheWindowShowsTheText) {
    auto result = Scenario::parse(R"({"timeline": [
        {"at": 0, "action": "waitForWindow", "title": "Form", "showing": "done"},
        {"at": 0.1, "action": "chooseMenuItem", "title": "About Velmora"},
        {"at": 0.2, "action": "chooseMenuItem", "title": "Quit"}]})", "/tmp");
    ASSERT_TRUE(result) << result.error;
    // The description quotes both the title and the awaited text.
    EXPECT_EQ(result.scenario->actions().front().description, "waitForWindow \"Form\" showing \"done\"");
    auto desktop = result.scenario->desktop();
    std::vector<std::string> chosen;
    desktop->statusBar().setChooseHandler([&](const std::string& title) {
        chosen.push_back(title);
        return true;
    });
    result.scenario->play();
    // Thirty seconds with no such window run nothing after the wait: the wait has no time limit.
    dispatch::advance(30);
    EXPECT_TRUE(chosen.empty());

    DesktopWindow other;  // another application's window of that title does not count
    // Any pid other than the desktop's own counts as another application's.
    other.ownerPid = desktop->ownProcessIdentifier() + 1;
    other.name = "Form";
    other.content = "done";
    desktop->windowServer().addWindow(other);
    DesktopWindow own;
    own.ownerPid = desktop->ownProcessIdentifier();
    own.name = "Form";
    own.content = "working";
    // Our own window of that title, but not on screen.
    own.onScreen = false;
    const auto number = desktop->windowServer().addWindow(own);
    desktop->windowServer().updateWindow(number, [](DesktopWindow& window) { window.content = "done"; });  // hidden
    dispatch::runUntilIdle();
    EXPECT_TRUE(chosen.empty());
    // On screen now, but its content no longer holds "done".
    desktop->windowServer().updateWindow(number, [](DesktopWindow& window) { window.content = "working"; window.onScreen = true; });
    dispatch::runUntilIdle();
    EXPECT_TRUE(chosen.empty());

    // "all done" contains "done", which is enough. Both later actions then run at once and in
    // order, though their times passed long ago.
    desktop->windowServer().updateWindow(number, [](DesktopWindow& window) { window.content = "all done"; });
    dispatch::runUntilIdle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"About Velmora", "Quit"}));
    const auto lines = trace.lines();
    // The wait is traced once, not once for each window update it looked at.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("scenario: waitForWindow") != std::string::npos; }),
              1);
    // waitForWindow without a title is refused.
    EXPECT_FALSE(Scenario::parse(R"({"timeline": [{"at": 0, "action": "waitForWindow"}]})", "/tmp"));
}

// A file that parse must refuse, and text the error must contain.
struct BadScenario {
    const char* json;
    const char* error;  // part of the message
};

// Non-alphanumeric characters of the expected error print as '_' in failure output.
void PrintTo(const BadScenario& c, std::ostream* out) {
    for (const char* p = c.error; *p; ++p) *out << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

// Every refusal happens before any desktop acts, so nothing is traced.
TEST_P(BadScenarioTest, IsReportedWithItsPlace) {
    TraceCapture trace;
    auto result = Scenario::parse(GetParam().json, "/tmp");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
    EXPECT_TRUE(trace.lines().empty());  // nothing happened on any desktop
}

// Some rows rest on derived numbers. A frame of 8193 points at scale 2 is 16386 pixels wide, and
// 3000 points at scale 8 is 24000 tall; both are over 16384. A first screen not at 0, 0 is refused
// as the main screen. pid 12 is refused for a simulated application. The two unterminated-JSON
// rows show the message names a byte for truncated input.
INSTANTIATE_TEST_SUITE_P(
    Files, BadScenarioTest,
    ::testing::Values(
        BadScenario{"", "not valid JSON"}, BadScenario{"{\"screens\": [", "not valid JSON (byte"},
        BadScenario{"[]", "scenario: expected an object"}, BadScenario{"{\"screen\": []}", "unknown key \"screen\""},
        BadScenario{"{\"screens\": [{\"frame\": [0, 0, 0, 10]}]}", "screens[0].frame"},
        BadScenario{"{\"screens\": [{\"frame\": [5, 0, 10, 10]}]}", "main screen"},
        BadScenario{"{\"screens\": [{\"id\": 1}, {\"id\": 1}]}", "used twice"},
        BadScenario{"{\"applications\": [{\"type\": \"numbers\"}]}", "applications[0].type"},
        BadScenario{"{\"applications\": [{\"type\": \"keynote\", \"slideShowScreen\": 4}]}", "no screen with identifier 4"},
        BadScenario{"{\"applications\": [{\"type\": \"keynote\", \"pid\": 12}]}", "applications[0].pid"},
        BadScenario{"{\"applications\": [{\"type\": \"keynote\", \"presentations\": [{\"slides\": []}]}]}",
                    "presentations[0]: missing \"name\""},
        BadScenario{"{\"applications\": [{\"type\": \"keynote\", \"presentations\": [{\"name\": \"a\", \"slides\": "
                    "[{\"picture\": \"blue\"}]}]}]}",
                    "slides[0].picture"},
        BadScenario{"{\"applications\": [{\"type\": \"keynote\", \"presentations\": [{\"name\": \"a\", \"slides\": "
                    "[{\"picture\": {\"png\": \"missing.png\"}}]}]}]}",
                    "cannot read the PNG picture"},
        BadScenario{"{\"windows\": [{\"owner\": \"Nobody\", \"frame\": [0, 0, 1, 1]}]}", "no application \"Nobody\""},
        BadScenario{"{\"timeline\": [{\"action\": \"quitDemo\"}]}", "timeline[0]: missing \"at\""},
        BadScenario{"{\"timeline\": [{\"at\": -1, \"action\": \"quitDemo\"}]}", "timeline[0].at"},
        BadScenario{"{\"timeline\": [{\"at\": 1, \"action\": \"jump\"}]}", "unknown action \"jump\""},
        BadScenario{"{\"timeline\": [{\"at\": 1, \"action\": \"key\", \"key\": \"hyperspace\"}]}", "unknown key"},
        BadScenario{"{\"timeline\": [{\"at\": 1, \"action\": \"startSlideShow\"}]}", "missing \"application\""},
        BadScenario{"{\"timeline\": [{\"at\": 1, \"action\": \"click\"}]}", "missing \"point\" or \"screen\""},
        BadScenario{"{\"timeline\": [{\"at\": \"soon\", \"action\": \"quitDemo\"}]}", "timeline[0].at: expected a number"},
        // Sizes that would overflow the pixel arithmetic later on.
        BadScenario{"{\"screens\": [{\"frame\": [0, 0, 1e308, 1080]}]}", "screens[0].frame: expected coordinates and sizes within"},
        BadScenario{"{\"screens\": [{}, {\"frame\": [1e308, 0, 10, 10]}]}", "screens[1].frame: expected coordinates"},
        BadScenario{"{\"screens\": [{}, {\"frame\": [99999, 0, 10, 10]}]}", "screens[1].frame: expected coordinates"},
        BadScenario{"{\"screens\": [{\"frame\": [0, 0, 8193, 1080], \"scale\": 2}]}", "screens[0]: a screen of more than 16384 pixels"},
        BadScenario{"{\"screens\": [{\"frame\": [0, 0, 1920, 3000], \"scale\": 8}]}", "screens[0]: a screen of more than 16384 pixels"},
        BadScenario{"{\"applications\": [{\"type\": \"application\", \"bundleIdentifier\": \"v\", \"name\": \"V\"}], "
                    "\"windows\": [{\"owner\": \"V\", \"frame\": [0, -1e308, 10, 10]}]}",
                    "windows[0].frame: expected coordinates"},
        BadScenario{"{\"timeline\": [{\"at\": 1, \"action\": \"click\", \"point\": [1e308, 0]}]}", "timeline[0].point"}));

// Every list of a scenario is bounded: what it builds and schedules stays proportionate.
TEST(ScenarioListTest, ListsLongerThanTheBoundAreRefused) {
    // Builds head, then count copies of entry joined by ", ", then tail; count 0 gives head
    // followed by tail.
    auto withEntries = [](std::size_t count, const std::string& head, const std::string& entry, const std::string& tail) {
        std::string json = head;
        for (std::size_t i = 0; i < count; ++i) json += (i ? ", " : "") + entry;
        return json + tail;
    };
    const std::string keynote = R"({"applications": [{"type": "keynote", "presentations": [{"name": "a", "slides": [)";
    const struct {
        const char* list;
        std::string head, entry, tail;
    } lists[] = {{"timeline", R"({"timeline": [)", R"({"at": 1, "action": "quitDemo"})", "]}"},
                 {"applications[0].presentations[0].slides", keynote, "{}", "]}]}]}"},
                 {"alertAnswers", R"({"alertAnswers": [)", "1", "]}"}};
    // Each list takes exactly maximumListEntries entries and refuses one more, naming the list's
    // path. The message puts that bound at 1000.
    for (const auto& list : lists) {
        const std::size_t bound = Scenario::maximumListEntries;
        EXPECT_TRUE(Scenario::parse(withEntries(bound, list.head, list.entry, list.tail), "/tmp")) << list.list;
        auto refused = Scenario::parse(withEntries(bound + 1, list.head, list.entry, list.tail), "/tmp");
        ASSERT_FALSE(refused) << list.list;
        EXPECT_EQ(refused.error, std::string(list.list) + ": more than 1000 entries");
    }
}

// Action times the main queue cannot schedule are refused, naming the action, before anything
// happens on a desktop.
struct ActionTime {
    // name doubles as the generated test name; at is pasted as raw JSON into the second timeline
    // entry; accepted says whether parse must succeed.
    const char* name;
    const char* at;  // JSON text
    bool accepted;
    // Refused: the start of the message; by default the action's time named as such.
    const char* error = "timeline[1].at: the \"key\" action's time ";
};

// Prints the case name, matching the test name the generator gives it.
void PrintTo(const ActionTime& c, std::ostream* out) { *out << c.name; }

class ActionTimeTest : public ::testing::TestWithParam<ActionTime> {};

// The time is given to the second entry, so refusals must name timeline[1] and the "key" action.
// An accepted time is stored as the same double that std::stod reads from the text.
TEST_P(ActionTimeTest, OnlySchedulableTimesAreAccepted) {
    TraceCapture trace;
    const std::string json = std::string(R"({"timeline": [{"at": 1, "action": "quitDemo"},
        {"action": "key", "key": "right", "at": )") + GetParam().at + "}]}";
    auto result = Scenario::parse(json, "/tmp");
    if (GetParam().accepted) {
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.scenario->actions().at(1).time, std::stod(GetParam().at));
        return;
    }
    ASSERT_FALSE(result);
    // rfind with position 0 checks that the error starts with the expected prefix.
    EXPECT_EQ(result.error.rfind(GetParam().error, 0), 0u) << result.error;
    EXPECT_TRUE(trace.lines().empty());
}

// Times from 0 up to 1e9 are accepted; 1000000000.5 and anything larger are refused, as are
// negatives down to -1e-9. 1e999 and -1e999 are refused by the JSON reader itself as overflow. The
// integer 18446744073709551615 fails the same time check as the large doubles.
INSTANTIATE_TEST_SUITE_P(
    Times, ActionTimeTest,
    ::testing::Values(ActionTime{"Zero", "0", true}, ActionTime{"Fraction", "2.5", true},
                      ActionTime{"AtTheHorizon", "1e9", true}, ActionTime{"Negative", "-1", false},
                      ActionTime{"JustBelowZero", "-1e-9", false}, ActionTime{"PastTheHorizon", "1000000000.5", false},
                      ActionTime{"TenBillionSeconds", "1e10", false}, ActionTime{"OneE300", "1e300", false},
                      ActionTime{"LargestDouble", "1.7976931348623157e308", false},
                      ActionTime{"BeyondDouble", "1e999", false, "not valid JSON: number overflow"},
                      ActionTime{"MinusBeyondDouble", "-1e999", false, "not valid JSON: number overflow"},
                      ActionTime{"HugeInteger", "18446744073709551615", false}),
    [](const ::testing::TestParamInfo<ActionTime>& testCase) { return std::string(testCase.param.name); });

// The picture path exists but is a FIFO; parse must report it as not a regular file.
TEST(ScenarioPictureTest, PictureThatIsNotARegularFileIsRefusedWithoutOpeningIt) {
    TraceCapture trace;
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-fifo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "look.png").c_str(), 0600), 0);
    // Opening a FIFO nobody writes to would block for good.
    auto result = Scenario::parse(R"({"windows": [{"owner": "Viewer", "frame": [0, 0, 1, 1], "picture": {"png": "look.png"}}],
        "applications": [{"type": "application", "bundleIdentifier": "com.example.viewer", "name": "Viewer"}]})",
                                  dir.string());
    // The directory is removed before the assertions, so a failing ASSERT cannot leave the FIFO
    // behind.
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("windows[0].picture.png: cannot read the PNG picture"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
}

// Nesting is bounded wherever it sits: a value nested thousands deep inside a timeline entry is
// refused like one at the top level, before any of it is copied or built.
TEST(ScenarioDepthTest, FilesNestedDeeperThanTheBoundAreRefusedWhereverTheNestingIs) {
    // nested(d) is d opening brackets followed by d closing ones, so it is d levels deep.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::size_t bound = Scenario::maximumDepth;
    // enclosing counts the levels around the nested value. The top-level object is 1; a timeline
    // entry sits in the object, the array and the entry object, which is 3.
    const struct {
        const char* where;
        std::string head, tail;
        std::size_t enclosing;  // levels the place itself adds
    } places[] = {
        {"top level", R"({"comment": )", "}", 1},
        {"timeline entry", R"({"timeline": [{"at": 1, "action": "quitDemo", "comment": )", "}]}", 3},
        {"string with brackets", R"({"comment": "[[[[{{{{", "timeline": [{"at": 1, "action": "quitDemo", "x": )", "}]}", 3},
    };
    for (const auto& place : places) {
        // Each place is tried far beyond the bound and at one level past it. At top level, bound -
        // 1 + 1 = bound arrays inside the object give bound + 1 levels.
        for (const std::size_t depth : {std::size_t{100000}, bound - place.enclosing + 1}) {
            TraceCapture trace;
            auto result = Scenario::parse(place.head + nested(depth) + place.tail, "/tmp");
            ASSERT_FALSE(result) << place.where << " " << depth;
            // The message starts by naming the bound and then the byte where it was exceeded.
            EXPECT_EQ(result.error.rfind("nested deeper than " + std::to_string(bound) + " levels (byte ", 0), 0u)
                << place.where << ": " << result.error;
            EXPECT_TRUE(trace.lines().empty()) << place.where;
        }
    }
    // At the bound itself the file is read as before (and its own checks apply).
    EXPECT_TRUE(Scenario::parse(places[0].head + nested(bound - 1) + places[0].tail, "/tmp"));
    // Inside a timeline entry, bound - 3 arrays reach the bound and pass the depth check. The
    // entry's own key check then refuses "comment".
    const auto atBound = Scenario::parse(places[1].head + nested(bound - 3) + places[1].tail, "/tmp");
    ASSERT_FALSE(atBound);
    EXPECT_NE(atBound.error.find("timeline[0]: unknown key \"comment\""), std::string::npos) << atBound.error;
}

// A grey PNG of one bit per pixel, all black, its image data in stored (uncompressed) deflate
// blocks: large in pixels, small enough on disk, and accepted by the decoder's checks.
std::string greyPng(std::uint32_t width, std::uint32_t height) {
    // The table for CRC-32, the checksum PNG puts at the end of every chunk.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    // The checksum covers the chunk type and data, not the length.
    const auto crc = [&](const std::string& bytes) {
        std::uint32_t c = 0xffffffffu;
        for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
        return c ^ 0xffffffffu;
    };
    // PNG stores lengths, sizes and checksums as big-endian 32-bit values.
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // A chunk is its data length, its type, its data, and the CRC of type and data.
    const auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    // Each row holds a filter byte plus one bit per pixel rounded up to whole bytes. For 8192 by
    // 4096 that is 1024 + 1 = 1025 bytes per row, 4198400 in all.
    const std::string raw(std::size_t{height} * ((width + 7) / 8 + 1), '\0');  // filter byte 0, black pixels
    // These two bytes start the zlib stream that holds the IDAT data; stored deflate blocks follow
    // them.
    std::string deflated = "\x78\x01";
    // A stored block holds at most 65535 bytes. It opens with a byte that is 1 on the last block
    // and 0 otherwise, then the length and its ones' complement, low byte first.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(65535, raw.size() - at));
        deflated += static_cast<char>(at + length == raw.size() ? 1 : 0);
        deflated += {static_cast<char>(length & 0xff), static_cast<char>(length >> 8),
                     static_cast<char>(~length & 0xff), static_cast<char>((~length >> 8) & 0xff)};
        deflated.append(raw, at, length);
    }
    // Adler-32 of the uncompressed rows, appended big-endian to end the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    deflated += be32((b << 16) | a);
    // The header is width and height, then bit depth 1, colour type 0 for grey, and zero
    // compression, filter and interlace methods.
    const std::string header = be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5);
    // The fixed PNG signature, then the header, data and end chunks.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", "");
}

class ScenarioPictureBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name carries the pid, so runs in parallel processes do not share files.
        dir = std::filesystem::temp_directory_path() / ("velmora-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Alone, the largest picture a scenario may hold.
        std::ofstream(dir / "large.png", std::ios::binary) << greyPng(8192, 4096);
        std::ofstream(dir / "small.png", std::ios::binary) << greyPng(1, 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A scenario whose windows show the given PNG files, in order.
    Scenario::Result parseWithPictures(const std::vector<std::string>& files) const {
        // Every window belongs to the one application "V" and is 10 by 10, so only the pictures
        // differ between scenarios.
        std::string json = R"({"applications": [{"type": "application", "bundleIdentifier": "v", "name": "V"}], "windows": [)";
        for (std::size_t i = 0; i < files.size(); ++i)
            json += std::string(i ? ", " : "") + R"({"owner": "V", "frame": [0, 0, 10, 10], "picture": {"png": ")" + files[i] + "\"}}";
        return Scenario::parse(json + "]}", dir.string());
    }

    std::filesystem::path dir;
};

// The same file named as "large.png", "./large.png" and by its absolute path is decoded once. All
// twelve windows share one image, and its 33554432 pixels count once, or the twelve would exceed
// the budget.
TEST_F(ScenarioPictureBudgetTest, AFileNamedOftenIsDecodedOnceAndCountsOnce) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) files.push_back(i % 3 == 0 ? "large.png" : i % 3 == 1 ? "./large.png" : (dir / "large.png").string());
    auto result = parseWithPictures(files);
    ASSERT_TRUE(result) << result.error;
    const auto windows = result.scenario->desktop()->windowServer().windows();
    ASSERT_EQ(windows.size(), 12u);
    ASSERT_TRUE(windows[0].picture.image());
    EXPECT_EQ(windows[0].picture.image()->width(), 8192u);
    EXPECT_EQ(windows[0].picture.description(), "large.png");
    for (const auto& window : windows) EXPECT_EQ(window.picture.image(), windows[0].picture.image());
}

TEST_F(ScenarioPictureBudgetTest, PicturesBeyondTheScenariosBudgetAreRefused) {
    TraceCapture trace;
    // The repeated large file counts 33554432 once, so the 1-pixel small file brings the total to
    // 33554433. That is over the budget, so the error names the third window and small.png's full
    // path.
    auto result = parseWithPictures({"large.png", "large.png", "small.png"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error, "windows[2].picture.png: cannot read the PNG picture \"" + (dir / "small.png").string() +
                                "\": the scenario's pictures would hold more than 33554432 pixels in all");
    EXPECT_TRUE(trace.lines().empty());
    // Small pictures well within the budget parse.
    EXPECT_TRUE(parseWithPictures({"small.png", "small.png"}));
}

// Only a regular file of a bounded size is read; a FIFO is refused at once instead of waited on.
TEST(ScenarioLoadTest, WhatIsNotASmallRegularFileIsRefusedNamingIt) {
    // The directory name carries the pid, so parallel runs do not collide.
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-scenario-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    {
        // Valid JSON all the way, one byte over the bound.
        std::ofstream large(dir / "large.json");
        // The wrapper is 13 bytes before the x's and 2 after, so the file is maximumFileBytes - 14
        // + 15 = maximumFileBytes + 1 bytes.
        large << "{\"comment\": \"" << std::string(Scenario::maximumFileBytes - 14, 'x') << "\"}";
    }
    // A directory with a .json name is refused like the FIFO, as not a regular file.
    std::filesystem::create_directories(dir / "folder.json");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {{"/nonexistent/velmora.json", "/nonexistent/velmora.json: no such file"},
                 {(dir / "fifo.json").string(), (dir / "fifo.json").string() + ": not a regular file"},
                 {(dir / "folder.json").string(), (dir / "folder.json").string() + ": not a regular file"},
                 {(dir / "large.json").string(), (dir / "large.json").string() + ": larger than 4194304 bytes"}};
    // Each refusal is the path followed by the reason, and nothing else.
    for (const auto& c : cases) {
        auto result = Scenario::load(c.path);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, c.error);
    }
    // Cleanup runs only after every case, since each load needs its file.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
