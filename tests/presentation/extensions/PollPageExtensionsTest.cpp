/*
 * Tests the two poll-page extensions: which events each may take, which scripts each sends to a
 * scripted page and in what order, what the JavaScript hook logs through the registered host, how
 * URLs and notes are handled, and who wins when both share one PollSpecifications. Most tests run
 * a table of cases. Each case gets a fresh ScriptedEvaluator, so its recorded scripts start empty
 * and can be compared whole. The JavaScript tests register a logging host in SetUp and unregister
 * it in TearDown, because the extension logs through the globally registered host.
 */
#include "framework/presentation/extensions/JavaScriptExtension.h"
#include "framework/presentation/extensions/JavaScriptExtensionParser.h"
#include "framework/presentation/extensions/ManualTriggerExtension.h"
#include "framework/presentation/extensions/ManualTriggerExtensionParser.h"
#include "framework/presentation/extensions/ManualTriggerJavaScriptCode.h"
#include "framework/presentation/host/PresentationHost.h"
#include "framework/presentation/parsing/PollSpecifications.h"
#include "platform/appkit/Event.h"
#include "platform/foundation/UrlComponents.h"
#include "tests/support/FakeLogger.h"
#include "tests/presentation/extensions/ScriptedEvaluator.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::Event;
using platform::EventType;
using testing::ScriptedEvaluator;

// These framework constants are the exact texts the extensions send. The evaluator's answer tables
// are keyed by them, and the expected script lists are built from them.
const std::string invoked = ManualTriggerJavaScriptCode::evaluatePollResults;
const std::string trigger = ManualTriggerJavaScriptCode::triggerPollResults;
const std::string getTrigger = JavaScriptExtensionParser::getManualTriggerCode;

std::shared_ptr<Event> leftClick() { return Event::mouseEvent(EventType::leftMouseDown, {10, 10}); }
std::shared_ptr<Event> rightClick() { return Event::mouseEvent(EventType::rightMouseDown, {10, 10}); }
// Builds a key event whose characters are the code point encoded as UTF-8. Flags default to none
// and the type to key down, so a plain call is an unmodified press.
std::shared_ptr<Event> key(char32_t code, platform::EventModifierFlags flags = 0, EventType type = EventType::keyDown) {
    std::string text;
    // Private-use code points take three UTF-8 bytes; the rest here are ASCII.
    if (code < 0x80) {
        // Code points below 0x80 are a single byte, e.g. the escape case.
        text = std::string(1, static_cast<char>(code));
    } else {
        // This is the three-byte UTF-8 form: a lead byte of 0xE0 with the top four bits, then two
        // continuation bytes of six bits each. It assumes code points from 0x800 to 0xFFFF, so
        // callers pass only ASCII or such function-key values.
        text = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                static_cast<char>(0x80 | (code & 0x3F))};
    }
    return Event::keyEvent(type, text, 0, flags);
}

// A function-local static is built once on first call and shared by every case, so each call hands
// the extensions the same object.
const PollSpecifications& anySpecifications() {
    static const PollSpecifications specifications("abc", {});
    return specifications;
}

// --- The event rule ---------------------------------------------------------------------------

struct EventCase {
    const char* name;
    std::shared_ptr<Event> event;
    bool takeable;
};

// Both extension types must give the same answer for every event. Shift does not stop a
// right-arrow press, but a key release, the left arrow, page down, escape, a right click and a key
// event with empty text are all refused.
TEST(PollPageExtensionEventRuleTest, OnlyLeftClicksAndRightArrowPressesCanBeTaken) {
    const std::vector<EventCase> cases = {
        {"left click", leftClick(), true},
        {"right click", rightClick(), false},
        {"right arrow", key(Event::rightArrowFunctionKey), true},
        {"shift right arrow", key(Event::rightArrowFunctionKey, Event::shiftModifier), true},
        {"right arrow released", key(Event::rightArrowFunctionKey, 0, EventType::keyUp), false},
        {"left arrow", key(Event::leftArrowFunctionKey), false},
        {"page down", key(Event::pageDownFunctionKey), false},
        {"escape", key(0x1B), false},
        {"no characters", Event::keyEvent(EventType::keyDown, "", 0), false},
    };
    // Each case's name is streamed into the failure message, so a failing row identifies itself.
    for (const auto& c : cases) {
        EXPECT_EQ(ManualTriggerExtension::respondsTo(*c.event), c.takeable) << c.name;
        EXPECT_EQ(JavaScriptExtension::respondsTo(*c.event), c.takeable) << c.name;
    }
}

// --- Manual trigger ---------------------------------------------------------------------------

struct ManualCase {
    const char* name;
    std::optional<std::string> invokedAnswer;  // none: the page gives nothing
    std::shared_ptr<Event> event;
    bool taken;
};

// The manual trigger always asks the page whether results were already invoked. Any case of "true"
// makes it decline. Anything else counts as not invoked, including no answer, "maybe" and an empty
// string. Then only a takeable event makes it send the trigger script.
TEST(ManualTriggerExtensionTest, HookTable) {
    const std::vector<ManualCase> cases = {
        {"no page", std::nullopt, leftClick(), false},
        {"invoked", "true", leftClick(), false},
        {"invoked in capitals", "TRUE", leftClick(), false},
        {"invoked capitalised", "True", key(Event::rightArrowFunctionKey), false},
        {"not invoked, click", "false", leftClick(), true},
        {"any other answer, right arrow", "maybe", key(Event::rightArrowFunctionKey), true},
        {"empty answer, shift right arrow", "", key(Event::rightArrowFunctionKey, Event::shiftModifier), true},
        {"not invoked, left arrow", "false", key(Event::leftArrowFunctionKey), false},
        {"not invoked, right click", "false", rightClick(), false},
    };
    for (const auto& c : cases) {
        // Only cases with an answer put the invoked script in the table. Otherwise the evaluator
        // answers nullopt, as if no page were there.
        std::map<std::string, std::optional<std::string>> answers;
        if (c.invokedAnswer) answers[invoked] = c.invokedAnswer;
        auto page = std::make_shared<ScriptedEvaluator>(answers);
        ManualTriggerExtension extension(page);
        EXPECT_EQ(extension.specifications(anySpecifications(), *c.event, nullptr), c.taken) << c.name;
        // The invoked query is expected in every case, and the trigger script is appended only
        // when the event was taken. So "not invoked, left arrow" asks but never triggers.
        std::vector<std::string> expected{invoked};
        if (c.taken) expected.push_back(trigger);
        EXPECT_EQ(page->scripts(), expected) << c.name;
    }
}

// The query item is appended with no "=" value. When a query already exists it is joined with "&",
// keeping the existing items first.
TEST(ManualTriggerExtensionTest, AddsTheQueryItemWithoutAValue) {
    ManualTriggerExtension extension(std::make_shared<ScriptedEvaluator>());
    auto bare = extension.modifyingUrlComponents(platform::UrlComponents(*platform::Url::parse("https://slides.example/abc")));
    EXPECT_EQ(bare.url()->absoluteString(), "https://slides.example/abc?manual_poll_trigger");
    auto withQuery =
        extension.modifyingUrlComponents(platform::UrlComponents(*platform::Url::parse("https://slides.example/abc?a=1")));
    EXPECT_EQ(withQuery.url()->absoluteString(), "https://slides.example/abc?a=1&manual_poll_trigger");
}

// The tag must appear exactly, lowercase and closed with ">". Surrounding text, including another
// tag, is ignored. A capitalised tag or an unclosed one gives no result.
TEST(ManualTriggerExtensionParserTest, TheTagAnywhereCaseSensitiveGivesTheParsersOneExtension) {
    ManualTriggerExtensionParser parser(std::make_shared<ScriptedEvaluator>());
    auto found = parser.parseExtension("intro <vlm>x</vlm> then<manual-trigger>!");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    // Pointer equality shows that the parser returns its own stored extension rather than building
    // a new one per parse.
    EXPECT_EQ(found->front().get(), parser.manualTriggerExtension().get());
    EXPECT_FALSE(parser.parseExtension("<Manual-Trigger>"));
    EXPECT_FALSE(parser.parseExtension("<manual-trigger"));
}

// --- Page hook --------------------------------------------------------------------------------

struct PageHookCase {
    const char* name;
    std::map<std::string, std::optional<std::string>> answers;
    std::shared_ptr<Event> event;
    bool taken;
    std::vector<std::string> scripts;
    std::vector<std::string> logs;
};

// This host says the poll window set is open and has no change handler, so only its logger matters
// to these tests.
class LoggingHost final : public PresentationHostProtocol {
public:
    std::shared_ptr<const LoggerProtocol> logger() const override { return logger_; }
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override {
        return nullptr;
    }
    bool isPollWindowSetOpen() const override { return true; }

    std::shared_ptr<testing::FakeLogger> logger_ = std::make_shared<testing::FakeLogger>();
};

class JavaScriptExtensionTest : public ::testing::Test {
protected:
    // Registering before each test and clearing after keeps the extension's log records in this
    // fixture's logger. Without it, the records would go to whatever host another test left
    // registered.
    void SetUp() override { PresentationHost::registerHost(host_); }
    void TearDown() override { PresentationHost::registerHost(nullptr); }

    // Collects the messages and fails the current test if any record is not debug level or was not
    // sent by the JavaScriptExtension.
    std::vector<std::string> logs() const {
        std::vector<std::string> messages;
        for (const auto& record : host_->logger_->records()) {
            EXPECT_EQ(record.level, LogLevel::debug);
            EXPECT_EQ(record.sender, "JavaScriptExtension");
            messages.push_back(record.message);
        }
        return messages;
    }

    std::shared_ptr<LoggingHost> host_ = std::make_shared<LoggingHost>();
};

// The hook's path: ask invoked, and stop on any case of "true". Otherwise run the name script,
// logging "running js code"; no answer stops with no further log, and an empty name stops after
// logging it. With a name, it runs "!!name". Only the exact text "false" logs "invalid response"
// and stops. Any other answer, even "False" or none, lets a takeable event call "name()".
TEST_F(JavaScriptExtensionTest, HookTable) {
    const std::string running = "running js code " + getTrigger;
    const std::vector<PageHookCase> cases = {
        {"no page", {}, leftClick(), false, {invoked}, {}},
        {"invoked", {{invoked, "TRUE"}}, leftClick(), false, {invoked}, {}},
        {"no trigger name",
         {{invoked, "false"}},
         leftClick(),
         false,
         {invoked, getTrigger},
         {running}},
        {"empty trigger name",
         {{invoked, "false"}, {getTrigger, ""}},
         leftClick(),
         false,
         {invoked, getTrigger},
         {running, "returned result \"\""}},
        {"named function, click",
         {{invoked, "false"}, {getTrigger, "showResults"}, {"!!showResults", "true"}},
         leftClick(),
         true,
         {invoked, getTrigger, "!!showResults", "showResults()"},
         {running, "returned result \"showResults\""}},
        {"test gives false",
         {{invoked, "false"}, {getTrigger, "showResults"}, {"!!showResults", "false"}},
         leftClick(),
         false,
         {invoked, getTrigger, "!!showResults"},
         {running, "returned result \"showResults\"", "invalid response"}},
        {"test gives False: only the exact text stops",
         {{invoked, "false"}, {getTrigger, "showResults"}, {"!!showResults", "False"}},
         key(Event::rightArrowFunctionKey),
         true,
         {invoked, getTrigger, "!!showResults", "showResults()"},
         {running, "returned result \"showResults\""}},
        {"test gives nothing: the trigger still runs",
         {{invoked, "false"}, {getTrigger, "showResults"}},
         leftClick(),
         true,
         {invoked, getTrigger, "!!showResults", "showResults()"},
         {running, "returned result \"showResults\""}},
        {"named function, page down: asked but not taken",
         {{invoked, "false"}, {getTrigger, "showResults"}, {"!!showResults", "true"}},
         key(Event::pageDownFunctionKey),
         false,
         {invoked, getTrigger, "!!showResults"},
         {running, "returned result \"showResults\""}},
    };
    for (const auto& c : cases) {
        // The host's logger is swapped for a fresh one in each case, so logs() sees only that
        // case's records; logger() returns the current member.
        host_->logger_ = std::make_shared<testing::FakeLogger>();
        auto page = std::make_shared<ScriptedEvaluator>(c.answers);
        // The first argument is the script whose answer names the page function to call.
        JavaScriptExtension extension(getTrigger, page);
        EXPECT_EQ(extension.specifications(anySpecifications(), *c.event, nullptr), c.taken) << c.name;
        EXPECT_EQ(page->scripts(), c.scripts) << c.name;
        EXPECT_EQ(logs(), c.logs) << c.name;
    }
}

// Even with empty notes the parser yields one extension carrying the given code and the same
// evaluator. That extension returns the URL unchanged, query included.
TEST_F(JavaScriptExtensionTest, ParserIgnoresTheNotesAndLeavesTheUrlAlone) {
    auto page = std::make_shared<ScriptedEvaluator>();
    JavaScriptExtensionParser parser("hook()", page);
    auto found = parser.parseExtension("");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    auto extension = std::dynamic_pointer_cast<const JavaScriptExtension>(found->front());
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->jsFuncNameCode(), "hook()");
    EXPECT_EQ(extension->jsEvaluator().get(), page.get());
    auto url = *platform::Url::parse("https://slides.example/abc?x");
    EXPECT_EQ(extension->modifyingUrlComponents(platform::UrlComponents(url)).url()->absoluteString(),
              url.absoluteString());
    // A default-constructed parser uses "get_manual_trigger()" as its name script.
    EXPECT_EQ(JavaScriptExtensionParser().jsFuncNameCode(), "get_manual_trigger()");
}

// --- Both on one slide ------------------------------------------------------------------------

TEST_F(JavaScriptExtensionTest, WithBothTheManualTriggerIsAskedFirstAndThePageHookOnlyWhenItDeclines) {
    // Both extensions share one evaluator, so the scripts they send are recorded in a single list
    // in call order.
    auto page = std::make_shared<ScriptedEvaluator>(std::map<std::string, std::optional<std::string>>{
        {invoked, "false"}, {getTrigger, "showResults"}, {"!!showResults", "true"}});
    const PollSpecificationsExtensions both{std::make_shared<ManualTriggerExtension>(page),
                                            std::make_shared<JavaScriptExtension>(getTrigger, page)};
    PollSpecifications specifications("abc", both);

    EXPECT_TRUE(specifications.respondsToEvent(*leftClick(), nullptr));
    // The manual trigger, listed first, takes the left click after the invoked query and the
    // trigger script. The page hook is never asked, so the first extension that takes the event
    // ends the search.
    EXPECT_EQ(page->scripts(), (std::vector<std::string>{invoked, trigger}));

    // A right click: the manual trigger declines after asking, the page hook asks too, nobody takes it.
    auto other = std::make_shared<ScriptedEvaluator>(std::map<std::string, std::optional<std::string>>{
        {invoked, "false"}, {getTrigger, "showResults"}, {"!!showResults", "true"}});
    PollSpecifications second("abc", {std::make_shared<ManualTriggerExtension>(other),
                                      std::make_shared<JavaScriptExtension>(getTrigger, other)});
    EXPECT_FALSE(second.respondsToEvent(*rightClick(), nullptr));
    // The invoked query appears twice, once per extension. The page hook goes as far as the
    // "!!showResults" test but calls nothing, because a right click is not takeable.
    EXPECT_EQ(other->scripts(), (std::vector<std::string>{invoked, invoked, getTrigger, "!!showResults"}));
}

} // namespace
} // namespace velmora
