// The legacy result rule of stringByEvaluatingJavaScript, on a page's context.
#include "platform/webkit/JavaScriptContext.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct ResultCase {
    const char* script;
    const char* expected;
};

TEST(JavaScriptResult, FollowsTheLegacyTextRule) {
    const ResultCase cases[] = {
        {"true", "true"},
        {"1 > 2", "false"},
        {"42", "42"},
        {"0.5", "0.5"},
        {"-0", "0"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"1e21", "1e+21"},
        {"1 / 0", "Infinity"},
        {"0 / 0", "NaN"},
        {"'text'", "text"},
        {"''", ""},
        {"'a' + 1", "a1"},
        {"new Boolean(true)", ""},  // an object, even a wrapper
        {"undefined", ""},
        {"null", ""},
        {"({a: 1})", ""},
        {"[1, 2]", ""},
        {"(function () { return 1; })", ""},
        {"throw new Error('no')", ""},
        {"throw 'text'", ""},
        {"this is not javascript", ""},
        {"var x = 3; x * 2", "6"},
        {"function f() { return 7; } f()", "7"},
    };
    JavaScriptContext context;
    for (const auto& c : cases) EXPECT_EQ(context.evaluate(c.script), c.expected) << c.script;
}

TEST(JavaScriptResult, DefinitionsPersistAcrossEvaluations) {
    JavaScriptContext context;
    context.run("var invoked = false; function trigger() { invoked = true; }");
    EXPECT_EQ(context.evaluate("invoked"), "false");
    context.evaluate("trigger()");
    EXPECT_EQ(context.evaluate("invoked"), "true");
}

TEST(JavaScriptResult, ScriptThatNeverEndsIsStoppedAndGivesEmptyText) {
    JavaScriptContext context;
    EXPECT_EQ(context.evaluate("while (true) {}"), "");
    // Catching the stop inside the loop does not keep the script alive.
    EXPECT_EQ(context.evaluate("for (;;) { try { while (true) {} } catch (e) {} }"), "");
    EXPECT_EQ(context.evaluate("'still usable'"), "still usable");
}

TEST(JavaScriptResult, RunawayAllocationFailsInsideTheScript) {
    JavaScriptContext context;
    EXPECT_EQ(context.evaluate("var s = 'x'; while (true) { s = s + s; } 1"), "");
    EXPECT_EQ(context.evaluate("2"), "2");
}

TEST(JavaScriptResult, PageObjectsExistAndEventsReachListeners) {
    JavaScriptContext context;
    context.setDocument("https://example.com/poll", "Poll");
    EXPECT_EQ(context.evaluate("location.href"), "https://example.com/poll");
    EXPECT_EQ(context.evaluate("document.title"), "Poll");
    EXPECT_EQ(context.evaluate("window === this && typeof console.log"), "function");
    context.run("var keys = ''; document.addEventListener('keydown', function (e) { keys += e.key; });"
                "window.onkeydown = function () { throw new Error('ignored'); };");
    EXPECT_EQ(context.dispatchEvent("keydown", "a"), 2);
    EXPECT_EQ(context.dispatchEvent("click", ""), 0);
    EXPECT_EQ(context.evaluate("keys"), "a");
}

} // namespace
} // namespace platform
