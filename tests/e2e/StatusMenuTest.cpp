// The status menu end to end: the real bundle shows its fourteen entries at start; the row's
// Disable stops slide watching and Enable starts it again; About promotes the application to the
// Dock while its one window is open; the web-page items open the configured hosts; Send Feedback
// keeps one form open; Quit ends the application and its observer with status 0.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <sstream>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto eventTimeout = 60s;  // sanitizer builds start slowly

std::size_t countLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// Finds each fragment in a line after the previous one's line; the lines' positions (the end for
// a fragment not found, reported).
std::vector<std::size_t> inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& fragments) {
    std::vector<std::size_t> found;
    std::size_t at = 0;
    for (const auto& fragment : fragments) {
        while (at < lines.size() && lines[at].find(fragment) == std::string::npos) ++at;
        EXPECT_LT(at, lines.size()) << "no line with \"" << fragment << "\" in order\n" << ::testing::PrintToString(lines);
        found.push_back(at);
        if (at < lines.size()) ++at;
    }
    return found;
}

class StatusMenuE2e : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& scenarioJson) {
        const auto scenario = bundle.folder() / "scenario.json";
        std::ofstream(scenario) << scenarioJson;
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            bundle.environment(scenario.string()),
                                            bundle.folder() / "main.stderr");
    }
    std::string stderrText() const {
        std::ifstream in(bundle.folder() / "main.stderr");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The bundle's build setting, as the application reads it.
    std::string infoValue(const std::string& key) const {
        const auto app = bundle.executable().parent_path().parent_path().parent_path();
        auto read = platform::Bundle::withPath(app.string());
        return read ? read->objectForInfoDictionaryKey(key).stringValue().value_or("") : "";
    }

    AppBundleCopy bundle{".e2e-menu" + std::to_string(::getpid())};
};

TEST_F(StatusMenuE2e, MenuAboutWebPagesAndQuit) {
    auto app = start(R"({ "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "timeline": [
        { "at": 2.0, "action": "openStatusMenu" },
        { "at": 2.5, "action": "chooseMenuItem", "title": "About Velmora" },
        { "at": 3.5, "action": "chooseMenuItem", "title": "About Velmora" },
        { "at": 4.5, "action": "closeWindow" },
        { "at": 5.5, "action": "chooseMenuItem", "title": "Learn More About Velmora" },
        { "at": 6.0, "action": "chooseMenuItem", "title": "Documentation" },
        { "at": 6.3, "action": "chooseMenuItem", "title": "Send Feedback..." },
        { "at": 6.7, "action": "chooseMenuItem", "title": "Send Feedback..." },
        { "at": 7.2, "action": "chooseMenuItem", "title": "Quit" } ] })");

    ASSERT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();
    const auto& lines = app->lines();

    // Fourteen entries at start, the version line and the placeholder disabled.
    const auto seen = inOrder(lines, {"status: menu [", "--observerMode, hidden", "status: menu open [{",
                                      "showing About \"Version ", "activation policy regular (Dock icon shown)",
                                      "scenario: chooseMenuItem \"About Velmora\"", "window: closed",
                                      "showing About \"Version ", "scenario: closeWindow", "window: closed",
                                      "activation policy accessory (Dock icon hidden)",
                                      "browser: opened http://" + infoValue("VelmoraProductSiteHost"),
                                      "browser: opened https://" + infoValue("VelmoraHelpSiteHost") + "/support/home",
                                      "\"Send Feedback\" on screen", "showing feedback form (user mode)",
                                      "scenario: chooseMenuItem \"Send Feedback...\"", "window: closed",
                                      "\"Send Feedback\" on screen", "menu: chose \"Quit\"", "app: terminated"});
    if (::testing::Test::HasFailure()) return;
    const auto& menu = lines[seen[0]];
    std::size_t entries = 1;
    for (auto at = menu.find(" | "); at != std::string::npos; at = menu.find(" | ", at + 1)) ++entries;
    EXPECT_EQ(entries, 14u) << menu;
    EXPECT_NE(menu.find("| (velmora v"), std::string::npos) << menu;
    EXPECT_NE(menu.find("| (No Open Presentations) |"), std::string::npos) << menu;
    EXPECT_NE(menu.find("| Quit]"), std::string::npos) << menu;
    // Opened, the row says the slide watching is on and offers Disable.
    EXPECT_NE(lines[seen[2]].find("[Disable]"), std::string::npos) << lines[seen[2]];

    // The second About closed the first: never two About windows, one Dock promotion.
    EXPECT_EQ(countLines(lines, "showing About"), 2u);
    EXPECT_EQ(countLines(lines, "activation policy regular"), 1u);
    // The same for the feedback form: the second choice closed the first form.
    EXPECT_EQ(countLines(lines, "window: opened") - countLines(lines, "window: closed"), 1u)
        << ::testing::PrintToString(lines);
    // The observer ended before the main instance: both said so.
    EXPECT_EQ(countLines(lines, "app: terminated"), 2u) << ::testing::PrintToString(lines);
    const auto& launched = lines[seen[1]];
    const auto open = launched.find("(pid ");
    ASSERT_NE(open, std::string::npos);
    const auto observer = std::filesystem::path("/proc") / launched.substr(open + 5, launched.find(')', open) - open - 5);
    std::string state;
    if (std::ifstream in{observer / "stat"}) std::getline(in, state);
    EXPECT_TRUE(state.empty() || state.find(") Z") != std::string::npos) << state;
}

TEST_F(StatusMenuE2e, DisableStopsSlideWatchingAndEnableStartsItAgain) {
    auto app = start(R"({ "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",
        "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
          "slides": [ { "notes": "Welcome" }, { "notes": "<vlm>abc123</vlm>" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com",
                   "pages": { "/*": "<html><head><title>Live poll</title></head><body>poll</body></html>" } } ],
      "timeline": [
        { "at": 1.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
        { "at": 2.5, "action": "pressMenuButton", "title": "Disable" },
        { "at": 3.0, "action": "openStatusMenu" },
        { "at": 3.5, "action": "showNext", "application": "keynote" },
        { "at": 5.5, "action": "pressMenuButton", "title": "Enable" },
        { "at": 8.0, "action": "openStatusMenu" },
        { "at": 8.5, "action": "chooseMenuItem", "title": "Quit" } ] })");

    ASSERT_EQ(app->waitForExit(eventTimeout), 0) << stderrText();
    const auto& lines = app->lines();
    const auto seen = inOrder(lines, {"keynote: slide 1 of 2", "banner: posted \"Helper Disabled\"",
                                      "status: menu open [{", "keynote: slide 2 of 2", "menu: pressed \"Enable\"",
                                      "banner: posted \"Helper Enabled\"", "of Velmora on screen", "status: menu open [{",
                                      "app: terminated"});
    if (::testing::Test::HasFailure()) return;
    EXPECT_NE(lines[seen[2]].find("[Enable]"), std::string::npos) << lines[seen[2]];
    EXPECT_EQ(lines[seen[2]].find("[Disable]"), std::string::npos) << lines[seen[2]];
    EXPECT_NE(lines[seen[7]].find("[Disable]"), std::string::npos) << lines[seen[7]];

    // Nothing of ours opened while the watching was off; switched back on, the monitor finds the
    // poll slide that went by unwatched.
    const std::vector<std::string> whileOff(lines.begin() + static_cast<std::ptrdiff_t>(seen[1]),
                                            lines.begin() + static_cast<std::ptrdiff_t>(seen[4]));
    EXPECT_EQ(countLines(whileOff, "of Velmora"), 0u) << ::testing::PrintToString(whileOff);
    EXPECT_NE(lines[seen[6]].find("window: opened"), std::string::npos) << lines[seen[6]];
}

} // namespace
} // namespace velmora::e2e
