// Scenario files: the shipped example, playing a timeline on the virtual clock, and clear errors
// for files that do not describe a scenario.
#include "platform/desktop/Scenario.h"

#include "platform/desktop/KeynoteSimulation.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string sourceDirectory() {
    const char* dir = std::getenv("VELMORA_SOURCE_DIR");
    return dir ? dir : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
}

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override { dispatch::useManualBackend(); }

    TraceCapture trace;
};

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
        Trace::shared().clearCaptured();
        Trace::shared().setProcessTag(c.process == ScenarioProcess::observer ? "observer" : "");
        Trace::shared().restart();
        std::vector<double> quitTimes;
        const double start = DispatchTime::now().seconds;
        result.scenario->desktop()->setQuitHandler([&] { quitTimes.push_back(DispatchTime::now().seconds - start); });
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
    auto result = Scenario::parse(R"({"timeline": [
        {"at": 1, "action": "chooseMenuItem", "title": "Quit"},
        {"at": 0.5, "action": "chooseMenuItem", "title": "Send Feedback..."},
        {"at": 1, "action": "chooseMenuItem", "title": "About Velmora"}]})", "/tmp");
    ASSERT_TRUE(result) << result.error;
    std::vector<std::string> events;
    // As the status item does: the choice is taken now, the menu item acts on a later turn.
    result.scenario->desktop()->statusBar().setChooseHandler([&](const std::string& title) {
        events.push_back("chose " + title);
        DispatchQueue::main()->async([&events, title] { events.push_back("opened " + title); });
        return true;
    });
    result.scenario->play();
    dispatch::advance(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"chose Send Feedback...", "opened Send Feedback..."}));
    dispatch::advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"chose Send Feedback...", "opened Send Feedback...", "chose Quit",
                                                "opened Quit", "chose About Velmora", "opened About Velmora"}));
}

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
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(result) << result.error;
    auto windows = result.scenario->desktop()->windowServer().windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].picture.description(), "presenter view");
    EXPECT_EQ(windows[1].picture.colour(), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(windows[1].name, "Red");
    ASSERT_TRUE(windows[2].picture.image());
    EXPECT_EQ(windows[2].picture.image()->width(), 640u);
    EXPECT_FALSE(windows[2].name);  // no title given: the window list shows none
}

struct BadScenario {
    const char* json;
    const char* error;  // part of the message
};

void PrintTo(const BadScenario& c, std::ostream* out) {
    for (const char* p = c.error; *p; ++p) *out << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarioTest, IsReportedWithItsPlace) {
    TraceCapture trace;
    auto result = Scenario::parse(GetParam().json, "/tmp");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
    EXPECT_TRUE(trace.lines().empty());  // nothing happened on any desktop
}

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
    const char* name;
    const char* at;  // JSON text
    bool accepted;
    // Refused: the start of the message; by default the action's time named as such.
    const char* error = "timeline[1].at: the \"key\" action's time ";
};

void PrintTo(const ActionTime& c, std::ostream* out) { *out << c.name; }

class ActionTimeTest : public ::testing::TestWithParam<ActionTime> {};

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
    EXPECT_EQ(result.error.rfind(GetParam().error, 0), 0u) << result.error;
    EXPECT_TRUE(trace.lines().empty());
}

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

TEST(ScenarioPictureTest, PictureThatIsNotARegularFileIsRefusedWithoutOpeningIt) {
    TraceCapture trace;
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-fifo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "look.png").c_str(), 0600), 0);
    // Opening a FIFO nobody writes to would block for good.
    auto result = Scenario::parse(R"({"windows": [{"owner": "Viewer", "frame": [0, 0, 1, 1], "picture": {"png": "look.png"}}],
        "applications": [{"type": "application", "bundleIdentifier": "com.example.viewer", "name": "Viewer"}]})",
                                  dir.string());
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("windows[0].picture.png: cannot read the PNG picture"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
}

// Only a regular file of a bounded size is read; a FIFO is refused at once instead of waited on.
TEST(ScenarioLoadTest, WhatIsNotASmallRegularFileIsRefusedNamingIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-scenario-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    {
        // Valid JSON all the way, one byte over the bound.
        std::ofstream large(dir / "large.json");
        large << "{\"comment\": \"" << std::string(Scenario::maximumFileBytes - 14, 'x') << "\"}";
    }
    std::filesystem::create_directories(dir / "folder.json");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {{"/nonexistent/velmora.json", "/nonexistent/velmora.json: no such file"},
                 {(dir / "fifo.json").string(), (dir / "fifo.json").string() + ": not a regular file"},
                 {(dir / "folder.json").string(), (dir / "folder.json").string() + ": not a regular file"},
                 {(dir / "large.json").string(), (dir / "large.json").string() + ": larger than 4194304 bytes"}};
    for (const auto& c : cases) {
        auto result = Scenario::load(c.path);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, c.error);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
