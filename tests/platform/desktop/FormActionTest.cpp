// Scenario form actions: what the timeline accepts, and how the desktop hands them on and traces
// them.
#include "platform/desktop/FormAction.h"
#include "platform/desktop/FormActionEntry.h"

#include "TraceCapture.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Scenario.h"
#include "platform/dispatch/DispatchBackend.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;

// One timeline entry as JSON text, whether it must parse, and, for valid ones, the expected kind,
// element and text. Invalid rows leave kind at its default because it is never compared.
struct ParseCase {
    const char* entry;
    bool valid;
    FormAction::Kind kind;
    const char* element;
    const char* text;
};

// The table shows these rules. typeText needs a non-empty string "field" and a "text", which may
// be empty. leaveField takes an optional "field" and no "text". choosePopUpItem needs "popUp" and
// "title". pressButton needs "button" and refuses any other key. Field, popUp and button land in
// element; text and title land in text.
const ParseCase parseCases[] = {
    {R"({"action": "typeText", "field": "email", "text": "ada@example.com"})", true, FormAction::Kind::typeText, "email", "ada@example.com"},
    {R"({"action": "typeText", "field": "email", "text": ""})", true, FormAction::Kind::typeText, "email", ""},
    {R"({"action": "typeText", "field": "email"})", false, {}, "", ""},
    {R"({"action": "typeText", "text": "x"})", false, {}, "", ""},
    {R"({"action": "typeText", "field": "", "text": "x"})", false, {}, "", ""},
    {R"({"action": "typeText", "field": 3, "text": "x"})", false, {}, "", ""},
    {R"({"action": "leaveField"})", true, FormAction::Kind::leaveField, "", ""},
    {R"({"action": "leaveField", "field": "subject"})", true, FormAction::Kind::leaveField, "subject", ""},
    {R"({"action": "leaveField", "text": "x"})", false, {}, "", ""},
    {R"({"action": "choosePopUpItem", "popUp": "application", "title": "None"})", true, FormAction::Kind::choosePopUpItem, "application", "None"},
    {R"({"action": "choosePopUpItem", "popUp": "application"})", false, {}, "", ""},
    {R"({"action": "pressButton", "button": "Send"})", true, FormAction::Kind::pressButton, "Send", ""},
    {R"({"action": "pressButton", "button": "Send", "title": "x"})", false, {}, "", ""},
    {R"({"action": "pressButton"})", false, {}, "", ""},
};

// kindNamed is case-sensitive, so "typetext" is unknown. parseFormAction returns no error on
// success and fills action; otherwise it returns the message.
TEST(FormActionTest, TimelineEntriesParseStrictly) {
    for (const auto& c : parseCases) {
        const auto entry = nlohmann::json::parse(c.entry);
        const auto kind = FormAction::kindNamed(entry["action"].get<std::string>());
        ASSERT_TRUE(kind) << c.entry;
        FormAction action;
        const auto error = parseFormAction(*kind, entry, action);
        // value_or("") lets the message be printed beside the entry when validity is wrong.
        EXPECT_EQ(!error, c.valid) << c.entry << " " << error.value_or("");
        if (!c.valid) continue;
        EXPECT_EQ(action.kind, c.kind) << c.entry;
        EXPECT_EQ(action.element, c.element) << c.entry;
        EXPECT_EQ(action.text, c.text) << c.entry;
    }
    EXPECT_FALSE(FormAction::kindNamed("typetext"));
}

class FormActionPlayTest : public ::testing::Test {
protected:
    // With the manual backend, timeline actions run only when the test advances the virtual clock.
    void SetUp() override { dispatch::useManualBackend(); }
    TraceCapture trace;
};

// Actions reach the handler in time order. The handler's return value says whether it took the
// action: "missing" returns false, so the desktop traces "nothing to" for it. The leaveField
// belongs to the observer process, so playing main never performs it.
TEST_F(FormActionPlayTest, TimelineHandsActionsToTheHandlerAndTracesThoseNothingTook) {
    constexpr const char* json = R"({"timeline": [
        {"at": 1, "action": "typeText", "field": "email", "text": "ada@example.com"},
        {"at": 2, "action": "pressButton", "button": "missing"},
        {"at": 3, "action": "leaveField", "process": "observer"}]})";
    auto result = Scenario::parse(json, "/tmp");
    ASSERT_TRUE(result) << result.error;
    std::vector<std::string> handled;
    result.scenario->desktop()->forms().setHandler([&](const FormAction& action) {
        handled.push_back(action.description());
        return action.element != "missing";
    });
    result.scenario->play(ScenarioProcess::main);
    dispatch::advance(5);
    EXPECT_THAT(handled, ElementsAre("email \"ada@example.com\"", "missing"));
    EXPECT_TRUE(trace.contains("form: typeText email \"ada@example.com\""));
    EXPECT_TRUE(trace.contains("form: nothing to pressButton missing"));
    EXPECT_FALSE(trace.contains("leaveField"));  // the observer's

    // A typeText without "text" fails the whole scenario, not only the entry.
    EXPECT_FALSE(Scenario::parse(R"({"timeline": [{"at": 1, "action": "typeText", "field": "x"}]})", "/tmp"));
}

// perform returns false when no handler is set. A leaveField with no element is described as
// acting on "the edited field".
TEST_F(FormActionPlayTest, WithoutAHandlerNothingIsTakenAndThatIsTraced) {
    auto desktop = Desktop::make();
    FormAction action;
    action.kind = FormAction::Kind::leaveField;
    EXPECT_FALSE(desktop->forms().perform(action));
    EXPECT_TRUE(trace.contains("form: nothing to leaveField the edited field"));
}

} // namespace
} // namespace platform
