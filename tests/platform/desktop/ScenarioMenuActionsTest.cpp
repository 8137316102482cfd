// The status menu's and our windows' scenario actions: what they are called in the trace, what
// they ask of the desktop, and the mistakes refused with their place.
#include "platform/desktop/Scenario.h"

#include "platform/dispatch/DispatchBackend.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

// perform(i) runs action i at once, without play or the clock. With no status menu or window of
// ours, each action traces what it asked for and then that nothing answered it.
TEST(ScenarioMenuActions, AreDescribedAndReachTheDesktop) {
    dispatch::useManualBackend();
    TraceCapture trace;
    auto result = Scenario::parse(R"({ "timeline": [
        { "at": 1, "action": "openStatusMenu" },
        { "at": 2, "action": "pressMenuButton", "title": "Disable" },
        { "at": 3, "action": "closeWindow" },
        { "at": 4, "action": "closeWindow", "title": "About" } ] })",
                                  "/tmp");
    ASSERT_TRUE(result) << result.error;
    // The entries are listed in time order, so actions keep the file's order and each index
    // matches its entry.
    const auto& actions = result.scenario->actions();
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].description, "openStatusMenu");
    EXPECT_EQ(actions[1].description, "pressMenuButton \"Disable\"");
    EXPECT_EQ(actions[2].description, "closeWindow");
    EXPECT_EQ(actions[3].description, "closeWindow \"About\"");
    // Nobody runs here: the desktop says so for each.
    for (std::size_t i = 0; i < actions.size(); ++i) result.scenario->perform(i);
    // Each expected text only has to occur somewhere in a line, since the trace lines carry more
    // than the message.
    const auto lines = trace.lines();
    const std::vector<std::string> expected = {
        "menu: opened",          "menu: no status menu",
        "menu: pressed \"Disable\"", "menu: no button \"Disable\"",
        "window: no window to close", "window: no window \"About\" to close",
    };
    for (const auto& text : expected) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        })) << text;
    }
}

// Each error names the timeline index. A missing title, a title that is not a string, and a key an
// action does not take (openStatusMenu takes no title) are all refused.
TEST(ScenarioMenuActions, MistakesAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"timeline": [{"at": 1, "action": "pressMenuButton"}]})", "timeline[0]: missing \"title\""},
        {R"({"timeline": [{"at": 1, "action": "pressMenuButton", "title": 3}]})", "timeline[0].title"},
        {R"({"timeline": [{"at": 1, "action": "openStatusMenu", "title": "x"}]})", "unknown key \"title\""},
        {R"({"timeline": [{"at": 1, "action": "closeWindow", "title": false}]})", "timeline[0].title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = Scenario::parse(c.json, "/tmp");
        ASSERT_FALSE(result);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

} // namespace
} // namespace platform
