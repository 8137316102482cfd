// The legacy result rule of stringByEvaluatingJavaScript, on a page's context.
#include "platform/webkit/JavaScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A script and the exact text that evaluate must give for it; both are string literals, so the
// tables own nothing.
struct ResultCase {
    const char* script;
    const char* expected;
};

// Booleans and numbers come back in JavaScript's own string form (0.1 + 0.2 keeps all of
// 0.30000000000000004, -0 becomes "0", 1e21 becomes "1e+21"), and strings come back as they are.
// Every object, undefined, null, thrown value or syntax error gives empty text, so "" cannot tell
// an empty string from a failure. The last two rows show that the result is the value of the
// script's final statement.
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
    // One context serves every row, so a row that throws or fails to parse must leave it usable
    // for the rows after it; the script is streamed into the failure message to name the row.
    JavaScriptContext context;
    for (const auto& c : cases) EXPECT_EQ(context.evaluate(c.script), c.expected) << c.script;
}

TEST(JavaScriptResult, DefinitionsPersistAcrossEvaluations) {
    JavaScriptContext context;
    // run is for scripts whose result is not needed; the var and function it defines stay in the
    // context for the later evaluate calls.
    context.run("var invoked = false; function trigger() { invoked = true; }");
    EXPECT_EQ(context.evaluate("invoked"), "false");
    // The call's own result, undefined and so "", is ignored; only its effect on invoked is
    // checked.
    context.evaluate("trigger()");
    EXPECT_EQ(context.evaluate("invoked"), "true");
}

TEST(JavaScriptResult, ScriptThatNeverEndsIsStoppedAndGivesEmptyText) {
    JavaScriptContext context;
    // A loop that never ends is stopped, and that stop gives empty text just as a thrown error
    // does.
    EXPECT_EQ(context.evaluate("while (true) {}"), "");
    // Catching the stop inside the loop does not keep the script alive.
    EXPECT_EQ(context.evaluate("for (;;) { try { while (true) {} } catch (e) {} }"), "");
    // After two stopped scripts, the same context still evaluates normally.
    EXPECT_EQ(context.evaluate("'still usable'"), "still usable");
}

TEST(JavaScriptResult, RunawayAllocationFailsInsideTheScript) {
    JavaScriptContext context;
    // The string doubles until allocation fails, and that failure is expected to surface as a
    // script error giving "", so the trailing 1 is never the result.
    EXPECT_EQ(context.evaluate("var s = 'x'; while (true) { s = s + s; } 1"), "");
    EXPECT_EQ(context.evaluate("2"), "2");
}

TEST(JavaScriptResult, PageObjectsExistAndEventsReachListeners) {
    JavaScriptContext context;
    // setDocument is what gives location.href and document.title their values in this context.
    context.setDocument("https://example.com/poll", "Poll");
    EXPECT_EQ(context.evaluate("location.href"), "https://example.com/poll");
    EXPECT_EQ(context.evaluate("document.title"), "Poll");
    EXPECT_EQ(context.evaluate("window === this && typeof console.log"), "function");
    context.run("var keys = ''; document.addEventListener('keydown', function (e) { keys += e.key; });"
                "window.onkeydown = function () { throw new Error('ignored'); };");
    // Going by these rows, dispatchEvent returns how many listeners the event reached: here 2, the
    // added listener and window.onkeydown. The handler that throws is still counted and does not
    // stop the other listener from appending "a". A click with no listeners gives 0.
    EXPECT_EQ(context.dispatchEvent("keydown", "a"), 2);
    EXPECT_EQ(context.dispatchEvent("click", ""), 0);
    EXPECT_EQ(context.evaluate("keys"), "a");
}

TEST(JavaScriptResult, PageObjectsBehaveTheSameInEveryNewContext) {
    // Each context gets the page objects fresh: what one page did to them is not in the next.
    const ResultCase cases[] = {
        {"typeof window.addEventListener + typeof self.removeEventListener", "functionfunction"},
        {"document.readyState + document.title", "complete"},
        {"document.getElementById('poll') === null && document.querySelector('p') === null", "true"},
        {"document.querySelectorAll('p').length", "0"},
        {"setTimeout(function () {}) + ',' + setInterval(function () {})", "1,2"},
        {"location.href", ""},
        {"Object.keys(this).indexOf('__velmoraDispatch')", "-1"},
        {"var f = function () { ran = true; }; var ran = false; document.addEventListener('x', f);"
         "document.removeEventListener('x', f); __velmoraDispatch('x', '') + ',' + ran", "0,false"},
        {"document.addEventListener('keydown', 'not a function'); __velmoraDispatch('keydown', 'a')", "0"},
    };
    // Each round makes a fresh context, and the second round must see the same defaults after the
    // first round changed them at the end. Timer ids restart at "1,2", location.href is "" without
    // setDocument, and __velmoraDispatch is callable yet not among this's keys.
    for (int round = 0; round < 2; ++round) {
        JavaScriptContext context;
        for (const auto& c : cases) EXPECT_EQ(context.evaluate(c.script), c.expected) << c.script;
        context.run("document.title = 'changed'; location.href = 'https://changed.test/';"
                    "document.addEventListener('click', function () {}); setTimeout(function () {});");
        // The click listener added just above is the only one, so the count is 1 in each round; a
        // 2 in the second round would mean the first round's listener leaked.
        EXPECT_EQ(context.dispatchEvent("click", ""), 1);
    }
}

TEST(JavaScriptResult, ContextsMadeOnSeveralThreadsAtOnceAllHaveThePageObjects) {
    // The first contexts of the process, made together: the page objects are set up once for all.
    constexpr int threadCount = 4;
    // Sized before any thread starts and written only at each thread's own index, so the threads
    // share no element.
    std::vector<std::string> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&results, i] {
            JavaScriptContext context;
            context.run("document.addEventListener('keydown', function (e) { document.title = e.key; });");
            // The listener copies the key into the title, so each result must equal its own
            // thread's index; a context that saw another thread's document would give another
            // number.
            context.dispatchEvent("keydown", std::to_string(i));
            results[static_cast<std::size_t>(i)] = context.evaluate("document.title");
        });
    // Every thread is joined before any result is read.
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < threadCount; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], std::to_string(i));
}

} // namespace
} // namespace platform
