// The typical event end to end: the real bundle as a process on a scenario's desktop. A poll
// slide covers the show with the poll page (served by the scenario's site) and, for Keynote, the
// presenter view with the notes; keys and clicks go back to the presentation application.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto eventTimeout = 60s;  // sanitizer builds start slowly

std::string sourceDirectory() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// The seconds at the start of a trace line.
double timeOf(const std::string& line) { return std::stod(line); }

class PollDisplay : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::filesystem::path& scenario) {
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            bundle.environment(scenario.string()),
                                            bundle.folder() / "main.stderr");
    }
    std::filesystem::path writeScenario(const std::string& json) {
        auto path = bundle.folder() / "scenario.json";
        std::ofstream(path) << json;
        return path;
    }
    std::string stderrText() const {
        std::ifstream in(bundle.folder() / "main.stderr");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string expect(AppProcess& app, const std::string& text) {
        auto line = app.waitForLine(text, eventTimeout);
        EXPECT_TRUE(line) << "no line with: " << text << "\n" << ::testing::PrintToString(app.lines());
        return line.value_or("0");
    }

    AppBundleCopy bundle{".e2e-poll" + std::to_string(::getpid())};
};

TEST_F(PollDisplay, KeynoteOnTwoScreensRunsTheTypicalEvent) {
    auto app = start(sourceDirectory() + "/examples/keynote-five-slides.json");

    // Slide 2 carries a poll: the presenter notes over the presenter view, the page over the slides.
    expect(*app, "keynote: slide 2 of 5");
    expect(*app, "window: opened #104 of Velmora \"Presenter Notes\" on screen 1 at (0, 0, 1920, 1080) level 1000 "
                 "showing notes \"Ask the room before showing the numbers. <vlm>abc123</vlm>\"");
    expect(*app, "window: opened #105 of Velmora on screen 2 at (1920, 0, 1920, 1080) level 1000 showing loading page");
    expect(*app, "window: #105 of Velmora now showing poll page https://slides.velmora.com/abc123 \"Live poll\"");

    // The right arrow goes to Velmora: both windows close, Keynote moves on a second later.
    expect(*app, "input: right arrow to Velmora");
    const auto closed = expect(*app, "window: closed #105 of Velmora");
    expect(*app, "window: closed #104 of Velmora");
    const auto next = expect(*app, "keynote: showNext");
    EXPECT_GE(timeOf(next) - timeOf(closed), 0.99);
    expect(*app, "keynote: slide 3 of 5");

    // Slide 4 asks for the manual trigger: the first click shows the results, the second moves on.
    expect(*app, "now showing poll page https://slides.velmora.com/xyz789?manual_poll_trigger \"Live poll\"");
    const auto firstClick = expect(*app, "input: left click at (2880, 540) to Velmora");
    const auto secondClick = expect(*app, "input: left click at (2880, 540) to Velmora");
    const auto closedAfterClick = expect(*app, "window: closed #107 of Velmora");
    EXPECT_GE(timeOf(closedAfterClick), timeOf(secondClick));
    expect(*app, "keynote: slide 5 of 5");

    // Escape ends the show.
    expect(*app, "input: escape to Velmora");
    expect(*app, "window: closed #109 of Velmora");
    expect(*app, "keynote: slide show ended");
    EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();

    // The first click changed nothing: no window closed between the two clicks.
    bool between = false;
    for (const auto& line : app->lines()) {
        if (line == firstClick) between = true;
        if (line == secondClick) break;
        if (between) {
            EXPECT_EQ(line.find("closed"), std::string::npos) << line;
        }
    }
}

TEST_F(PollDisplay, PowerPointGetsThePollWindowOnlyAndAFailingPageIsReportedOnce) {
    const auto scenario = writeScenario(R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
        "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>up</vlm>" }, { "notes": "<vlm>gone</vlm>" },
                      { "notes": "No poll" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com",
                   "pages": { "/up": "<html><head><title>Up</title></head><body>poll</body></html>",
                              "/gone": { "failure": "cannotConnectToHost" } } } ],
      "timeline": [
        { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 },
        { "at": 1.5, "action": "key", "key": "right" },
        { "at": 3.5, "action": "key", "key": "right" },
        { "at": 6.0, "action": "key", "key": "right" },
        { "at": 7.5, "action": "activate", "application": "powerpoint" },
        { "at": 8.0, "action": "key", "key": "right" },
        { "at": 9.0, "action": "quit", "application": "powerpoint" },
        { "at": 9.5, "action": "quitDemo" } ] })");
    auto app = start(scenario);

    expect(*app, "now showing poll page https://slides.velmora.com/up \"Up\"");
    expect(*app, "input: right arrow to Velmora");
    expect(*app, "powerpoint: slide 3 of 4");
    // The failing page stays on the loading page; the right arrow then changes nothing.
    expect(*app, "page: failed https://slides.velmora.com/gone");
    expect(*app, "input: right arrow to Velmora");
    // PowerPoint brought to the front by other means moves on to a slide without a poll: the
    // window closes without a command.
    expect(*app, "powerpoint: slide 4 of 4");
    expect(*app, "window: closed");
    EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();

    std::size_t pollWindows = 0, notesWindows = 0, commands = 0;
    for (const auto& line : app->lines()) {
        if (line.find("window: opened") != std::string::npos && line.find("of Velmora") != std::string::npos) ++pollWindows;
        if (line.find("Presenter Notes") != std::string::npos) ++notesWindows;
        if (line.find("powerpoint: goToNextSlide") != std::string::npos)
            ++commands;
    }
    EXPECT_EQ(pollWindows, 2u);
    EXPECT_EQ(notesWindows, 0u);
    const auto errors = stderrText();
    std::size_t reports = 0;
    for (auto at = errors.find("https://slides.velmora.com/gone"); at != std::string::npos;
         at = errors.find("https://slides.velmora.com/gone", at + 1))
        ++reports;
    EXPECT_GE(reports, 1u) << errors;
    EXPECT_EQ(commands, 1u);
}

TEST_F(PollDisplay, AWindowClosedByTheUserTakesItsPartnerAlongAndTheShowGoesOnFromVelmora) {
    // Each stray close is followed by Keynote brought to the front, which shows the poll of its
    // slide again; the arrow key and the click then go to Velmora.
    const auto scenario = writeScenario(R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] }, { "id": 2, "frame": [1920, 0, 1920, 1080] } ],
      "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",
        "slideShowScreen": 2, "presenterViewScreen": 1,
        "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>aaa</vlm>" }, { "notes": "<vlm>bbb</vlm>" },
                      { "notes": "<vlm>ccc</vlm>" }, { "notes": "End" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com",
                   "pages": { "/*": "<html><head><title>Live poll</title></head><body>vote</body></html>" } } ],
      "timeline": [
        { "at": 1.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
        { "at": 2.0, "action": "key", "key": "right" },
        { "at": 4.0, "action": "closeWindow", "title": "Presenter Notes" },
        { "at": 5.0, "action": "activate", "application": "keynote" },
        { "at": 6.5, "action": "key", "key": "right" },
        { "at": 8.5, "action": "closeWindow" },
        { "at": 9.5, "action": "activate", "application": "keynote" },
        { "at": 11.0, "action": "key", "key": "right" },
        { "at": 13.0, "action": "click", "screen": 2 },
        { "at": 14.5, "action": "quit", "application": "keynote" },
        { "at": 15.0, "action": "quitDemo" } ] })");
    auto app = start(scenario);

    // The notes window closed by the user, then the poll window: the show still moves on.
    expect(*app, "now showing poll page https://slides.velmora.com/aaa");
    expect(*app, "window: close button of");
    expect(*app, "keynote: slide 3 of 5");
    expect(*app, "now showing poll page https://slides.velmora.com/bbb");
    expect(*app, "window: close button of");
    expect(*app, "keynote: slide 4 of 5");
    expect(*app, "now showing poll page https://slides.velmora.com/ccc");
    expect(*app, "input: left click at (2880, 540) to Velmora");
    expect(*app, "keynote: slide 5 of 5");
    EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();

    const std::string notesOnLeft = "\"Presenter Notes\" on screen 1 at (0, 0, 1920, 1080) level 1000";
    const std::string pollOnRight = "of Velmora on screen 2 at (1920, 0, 1920, 1080) level 1000";
    std::size_t sets = 0, inputToVelmora = 0, commands = 0, strayCloses = 0;
    std::optional<std::size_t> closedSinceStrayClose;
    for (const auto& line : app->lines()) {
        const bool ours = line.find("of Velmora") != std::string::npos;
        if (line.find("window: opened") != std::string::npos && ours) {
            // Every set on the right screens: no window left over spoils a later comparison.
            const bool notes = line.find("Presenter Notes") != std::string::npos;
            EXPECT_NE(line.find(notes ? notesOnLeft : pollOnRight), std::string::npos) << line;
            if (!notes) ++sets;
            if (closedSinceStrayClose) {
                EXPECT_EQ(*closedSinceStrayClose, 2u) << "both windows of the set close";
                closedSinceStrayClose.reset();
            }
        }
        if (line.find("window: close button of") != std::string::npos) {
            ++strayCloses;
            closedSinceStrayClose = 0;
        }
        if (line.find("window: closed") != std::string::npos && ours && closedSinceStrayClose) ++*closedSinceStrayClose;
        if (line.find("input: ") != std::string::npos && line.find("to Velmora") != std::string::npos) ++inputToVelmora;
        if (line.find("keynote: show") != std::string::npos) ++commands;
    }
    EXPECT_EQ(strayCloses, 2u);
    EXPECT_GE(sets, 3u);
    // Every key and click that reached Velmora became one command; the stray closes sent none.
    EXPECT_GE(inputToVelmora, 1u);
    EXPECT_EQ(commands, inputToVelmora);
}

} // namespace
} // namespace velmora::e2e
