// The typical event end to end: the real bundle as a process on a scenario's desktop. A poll
// slide covers the show with the poll page (served by the scenario's site) and, for Keynote, the
// presenter view with the notes; keys and clicks go back to the presentation application.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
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

TEST_F(PollDisplay, PowerPointGetsThePollWindowOnlyAndAFailingPageIsReportedWhileTheArrowsStillWork) {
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
    // The failing page stays on the loading page; the right arrow still moves the show on, to a
    // slide without a poll.
    expect(*app, "page: failed https://slides.velmora.com/gone");
    expect(*app, "input: right arrow to Velmora");
    expect(*app, "window: closed");
    expect(*app, "powerpoint: slide 4 of 4");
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
    EXPECT_EQ(commands, 2u);
}

TEST_F(PollDisplay, AfterAStrayCloseTheFocusIsBackWithKeynoteAndTheArrowsDriveTheShow) {
    // Nobody brings Keynote to the front after the closes: the next arrow must reach it all the same.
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
        { "at": 5.0, "action": "key", "key": "right" },
        { "at": 7.0, "action": "closeWindow" },
        { "at": 8.0, "action": "key", "key": "right" },
        { "at": 10.0, "action": "click", "screen": 2 },
        { "at": 11.5, "action": "quit", "application": "keynote" },
        { "at": 12.0, "action": "quitDemo" } ] })");
    auto app = start(scenario);

    expect(*app, "now showing poll page https://slides.velmora.com/aaa");
    expect(*app, "window: close button of");
    expect(*app, "input: right arrow to Keynote");
    expect(*app, "keynote: slide 3 of 5");
    expect(*app, "now showing poll page https://slides.velmora.com/bbb");
    expect(*app, "window: close button of");
    expect(*app, "input: right arrow to Keynote");
    expect(*app, "keynote: slide 4 of 5");
    expect(*app, "now showing poll page https://slides.velmora.com/ccc");
    expect(*app, "input: left click at (2880, 540) to Velmora");
    expect(*app, "keynote: slide 5 of 5");
    EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();

    std::size_t strayCloses = 0, closedAfterStrayClose = 0, inputToVelmora = 0, commands = 0;
    bool afterStrayClose = false, keynoteActive = false;
    for (const auto& line : app->lines()) {
        const bool ours = line.find("of Velmora") != std::string::npos;
        if (line.find("window: close button of") != std::string::npos) {
            ++strayCloses;
            afterStrayClose = true;
            keynoteActive = false;
            closedAfterStrayClose = 0;
        }
        if (afterStrayClose && ours && line.find("window: closed") != std::string::npos) ++closedAfterStrayClose;
        if (afterStrayClose && line.find("desktop: Keynote is active") != std::string::npos) keynoteActive = true;
        // By the next key both windows of the set have closed and Keynote is in front again.
        if (afterStrayClose && line.find("input: ") != std::string::npos) {
            EXPECT_EQ(closedAfterStrayClose, 2u) << line;
            EXPECT_TRUE(keynoteActive) << line;
            EXPECT_NE(line.find("to Keynote"), std::string::npos) << line;
            afterStrayClose = false;
        }
        if (line.find("input: ") != std::string::npos && line.find("to Velmora") != std::string::npos) ++inputToVelmora;
        if (line.find("keynote: show") != std::string::npos) ++commands;
    }
    EXPECT_EQ(strayCloses, 2u);
    // Only the click reached Velmora and became a command; the stray closes sent none.
    EXPECT_EQ(inputToVelmora, 1u);
    EXPECT_EQ(commands, 1u);
}

// --- Hostile poll pages: the presenter keeps control ---------------------------------------------

// The number after '#' in a trace line that names one of our windows ("#105").
std::string windowNumberIn(const std::string& line) {
    const auto hash = line.find('#');
    if (hash == std::string::npos) return {};
    return line.substr(hash, line.find(' ', hash) - hash);
}

struct EscapeTiming {
    double seconds = -1;  // from Escape pressed to the poll window's close; -1 when not found
};

// From the press of Escape at `pressedAt` (trace time) to the close of the poll window that was
// on screen then. A window already closed by then counts as 0.
EscapeTiming escapeToClose(const std::vector<std::string>& lines, double pressedAt) {
    std::string pollWindow;
    for (const auto& line : lines) {
        if (timeOf(line) > pressedAt) break;
        if (line.find("window: opened") != std::string::npos && line.find("of Velmora on screen 2") != std::string::npos)
            pollWindow = windowNumberIn(line);
    }
    if (pollWindow.empty()) return {};
    for (const auto& line : lines)
        if (line.find("window: closed " + pollWindow + " ") != std::string::npos)
            return {std::max(0.0, timeOf(line) - pressedAt)};
    return {};
}

// Every window of ours that opened has closed.
void expectEveryWindowClosed(const std::vector<std::string>& lines) {
    std::vector<std::string> open;
    for (const auto& line : lines) {
        if (line.find("window: opened") != std::string::npos && line.find("of Velmora") != std::string::npos)
            open.push_back(windowNumberIn(line));
        if (line.find("window: closed") != std::string::npos && line.find("of Velmora") != std::string::npos)
            std::erase(open, windowNumberIn(line));
    }
    EXPECT_TRUE(open.empty()) << ::testing::PrintToString(open);
}

// Without network at the venue: the poll pages cannot be loaded. The placeholder page stays, and
// the arrows and Escape drive Keynote as on a page without hooks.
TEST_F(PollDisplay, FailedPollPagesLeaveTheArrowsAndEscapeDrivingKeynote) {
    const auto scenario = writeScenario(R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] }, { "id": 2, "frame": [1920, 0, 1920, 1080] } ],
      "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",
        "slideShowScreen": 2, "presenterViewScreen": 1,
        "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>down1</vlm>" }, { "notes": "<vlm>down2</vlm>" },
                      { "notes": "End" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com", "failure": "cannotFindHost" } ],
      "timeline": [
        { "at": 1.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
        { "at": 2.0, "action": "key", "key": "right" },
        { "at": 4.0, "action": "key", "key": "right" },
        { "at": 6.5, "action": "key", "key": "left" },
        { "at": 9.0, "action": "key", "key": "escape" },
        { "at": 10.5, "action": "quit", "application": "keynote" },
        { "at": 11.0, "action": "quitDemo" } ] })");
    auto app = start(scenario);

    expect(*app, "page: failed https://slides.velmora.com/down1");
    expect(*app, "input: right arrow to Velmora");
    expect(*app, "keynote: showNext");
    expect(*app, "keynote: slide 3 of 4");
    expect(*app, "page: failed https://slides.velmora.com/down2");
    expect(*app, "input: left arrow to Velmora");
    expect(*app, "keynote: showPrevious");
    expect(*app, "keynote: slide 2 of 4");
    const auto escape = expect(*app, "input: escape to Velmora");
    expect(*app, "keynote: slide show ended");
    EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();

    expectEveryWindowClosed(app->lines());
    const auto timing = escapeToClose(app->lines(), timeOf(escape));
    ASSERT_GE(timing.seconds, 0);
    std::fprintf(stderr, "failed poll page: Escape to close %.3f s\n", timing.seconds);
    // A generous bound for a loaded machine; the bound itself is checked with virtual time.
    EXPECT_LT(timing.seconds, 10.0);
}

// Keynote quits, or its show ends, while the (failed) poll page covers it: the windows close.
TEST_F(PollDisplay, TheSetClosesWhenKeynoteQuitsOrItsShowEnds) {
    for (const std::string end : {"quit", "stopSlideShow"}) {
        SCOPED_TRACE(end);
        const auto scenario = writeScenario(R"({
          "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] }, { "id": 2, "frame": [1920, 0, 1920, 1080] } ],
          "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",
            "slideShowScreen": 2, "presenterViewScreen": 1,
            "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
              "slides": [ { "notes": "Start" }, { "notes": "<vlm>team42</vlm>" } ] } ] } ],
          "sites": [ { "origin": "https://slides.velmora.com", "failure": "cannotFindHost" } ],
          "timeline": [
            { "at": 1.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
            { "at": 2.0, "action": "key", "key": "right" },
            { "at": 4.0, "action": ")" + end + R"(", "application": "keynote" },
            { "at": 7.0, "action": "quitDemo" } ] })");
        auto app = start(scenario);
        expect(*app, "page: failed https://slides.velmora.com/team42");
        const auto ended = expect(*app, "scenario: " + end);
        const auto closed = expect(*app, "window: closed");
        EXPECT_GE(timeOf(closed), timeOf(ended));
        EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();
        expectEveryWindowClosed(app->lines());
        // Both windows closed before the demo ended, not by the quit.
        const auto quitDemo = std::find_if(app->lines().begin(), app->lines().end(), [](const std::string& line) {
            return line.find("scenario: quitDemo") != std::string::npos;
        });
        ASSERT_NE(quitDemo, app->lines().end());
        std::size_t closedBefore = 0;
        for (auto line = app->lines().begin(); line != quitDemo; ++line)
            if (line->find("window: closed") != std::string::npos && line->find("of Velmora") != std::string::npos)
                ++closedBefore;
        EXPECT_EQ(closedBefore, 2u);
    }
}

// Looping script hooks, with three arrows and Escape pressed in quick succession: every press
// reaches the show in order, and Escape is not held up behind the others' hooks.
TEST_F(PollDisplay, LoopingHooksNeitherLoseQueuedPressesNorHoldUpEscape) {
    const auto scenario = writeScenario(R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] }, { "id": 2, "frame": [1920, 0, 1920, 1080] } ],
      "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",
        "slideShowScreen": 2, "presenterViewScreen": 1,
        "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>loop</vlm>" }, { "notes": "Three" },
                      { "notes": "Four" }, { "notes": "Five" }, { "notes": "Six" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com",
                   "pages": { "/*": "<html><head><title>Live poll</title><script>function has_manual_poll_results_trigger_been_invoked() { while (true) {} } function get_manual_trigger() { while (true) {} }</script></head><body>vote</body></html>" } } ],
      "timeline": [
        { "at": 1.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
        { "at": 2.0, "action": "key", "key": "right" },
        { "at": 5.0, "action": "key", "key": "right" },
        { "at": 5.1, "action": "key", "key": "right" },
        { "at": 5.2, "action": "key", "key": "right" },
        { "at": 5.3, "action": "key", "key": "escape" },
        { "at": 9.0, "action": "quit", "application": "keynote" },
        { "at": 9.5, "action": "quitDemo" } ] })");
    auto app = start(scenario);

    const auto shown = expect(*app, "now showing poll page https://slides.velmora.com/loop");
    const auto started = expect(*app, "scenario: startSlideShow");
    expect(*app, "keynote: slide 3 of 6");
    expect(*app, "keynote: slide show ended");
    EXPECT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();
    expectEveryWindowClosed(app->lines());

    // Scenario actions share the main queue with the hooks, so a late one is traced late: time
    // the Escape from when it was due (the start action ran on time, the main queue idle then).
    const double escapeDue = timeOf(started) - 1.0 + 5.3;
    ASSERT_LT(timeOf(shown), escapeDue - 2.0) << "the page was shown before the presses";
    const auto timing = escapeToClose(app->lines(), escapeDue);
    ASSERT_GE(timing.seconds, 0);
    std::fprintf(stderr, "looping hooks, Escape behind three arrows: Escape to close %.3f s\n", timing.seconds);
    EXPECT_LT(timing.seconds, 10.0);
    // Every arrow reached the show: as a command for a press Velmora received, or straight to
    // Keynote for one the desktop routed there once the set had closed.
    std::size_t arrows = 0;
    for (const auto& line : app->lines())
        if (line.find("keynote: showNext") != std::string::npos ||
            line.find("input: right arrow to Keynote") != std::string::npos)
            ++arrows;
    EXPECT_EQ(arrows, 4u);
}

// A loopback service that takes connections and never answers.
class SilentLoopbackServer {
public:
    SilentLoopbackServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback socket");
        port_ = ntohs(address.sin_port);
    }
    ~SilentLoopbackServer() { ::close(fd_); }
    SilentLoopbackServer(const SilentLoopbackServer&) = delete;
    SilentLoopbackServer& operator=(const SilentLoopbackServer&) = delete;
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The slides service on the loopback interface serves a poll page with one frame whose server
// never answers: the main frame cannot finish for the frame's whole time-out, yet the presenter's
// keys act at once.
TEST(PollDisplayOnLoopback, AChildFrameThatNeverAnswersHoldsNoInputUp) {
    SilentLoopbackServer silent;
    // The poll page's own origin: served by the scenario, so nothing listens there.
    SilentLoopbackServer reserved;
    AppBundleCopy bundle(".e2e-pollframe" + std::to_string(::getpid()), {{"VelmoraSlidesBaseURL", reserved.origin()}});
    const auto scenarioPath = bundle.folder() / "scenario.json";
    std::ofstream(scenarioPath) << R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] }, { "id": 2, "frame": [1920, 0, 1920, 1080] } ],
      "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",
        "slideShowScreen": 2, "presenterViewScreen": 1,
        "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>slow1</vlm>" }, { "notes": "<vlm>slow2</vlm>" },
                      { "notes": "End" } ] } ] } ],
      "sites": [ { "origin": ")" + reserved.origin() + R"(",
                   "pages": { "/*": "<html><head><title>Live poll</title></head><body>vote<iframe src=\")" +
                                      silent.origin() + R"(/results\"></iframe></body></html>" } } ],
      "timeline": [
        { "at": 1.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
        { "at": 2.0, "action": "key", "key": "right" },
        { "at": 5.0, "action": "key", "key": "right" },
        { "at": 8.0, "action": "key", "key": "escape" },
        { "at": 10.0, "action": "quit", "application": "keynote" },
        { "at": 10.5, "action": "quitDemo" } ] })";
    AppProcess app(bundle.executable(), {"--skipApplicationFolderCheck"}, bundle.environment(scenarioPath.string()),
                   bundle.folder() / "main.stderr");
    auto expect = [&](const std::string& text) {
        auto line = app.waitForLine(text, eventTimeout);
        EXPECT_TRUE(line) << "no line with: " << text << "\n" << ::testing::PrintToString(app.lines());
        return line.value_or("0");
    };

    expect("window: opened");
    expect("input: right arrow to Velmora");
    expect("keynote: slide 3 of 4");
    const auto escape = expect("input: escape to Velmora");
    expect("keynote: slide show ended");
    EXPECT_EQ(app.waitForExit(eventTimeout), 0) << bundle.stderrOf("main");
    expectEveryWindowClosed(app.lines());
    const auto timing = escapeToClose(app.lines(), timeOf(escape));
    ASSERT_GE(timing.seconds, 0);
    std::fprintf(stderr, "child frame that never answers: Escape to close %.3f s\n", timing.seconds);
    EXPECT_LT(timing.seconds, 10.0) << "far below the frame's 60 s time-out";
}

} // namespace
} // namespace velmora::e2e
