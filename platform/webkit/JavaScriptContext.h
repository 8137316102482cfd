#pragma once
// One page's JavaScript global environment (Duktape, ES5) with a small page shim: window,
// document (title, addEventListener, getElementById giving null), location.href, console, and
// setTimeout/setInterval that accept their callbacks but never run them (pages here have no
// timers worth running). Every evaluation is bounded in time; a script still running at the
// bound is stopped like a thrown exception; an evaluation may also count against a budget shared
// with others (ScriptTimeBudget), which can stop it sooner. Each context's heap is capped in
// size; allocations beyond the cap fail inside the engine (an exception to the script). A context
// is used on the thread that made it (the main thread, for pages); contexts share nothing but the
// compiled shim, so any thread may make one. The engine's types stay inside the implementation.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class ScriptTimeBudget;

class JavaScriptContext {
public:
    static constexpr double evaluationLimitSeconds = 1.0;
    // The bound for every evaluation from now on, process wide (fuzzing shortens it). Any thread.
    static void setEvaluationLimit(double seconds);
    static double evaluationLimit();
    // The clock script time is measured on, in seconds: the steady clock unless a test sets its
    // own (null restores it). It is read at the start and end of every evaluation and while
    // scripts run. Set it before any script runs.
    using Clock = double (*)();
    static void setClock(Clock clock);
    static double now();
    static constexpr std::size_t heapLimitBytes = 64u * 1024u * 1024u;

    JavaScriptContext();
    ~JavaScriptContext();
    JavaScriptContext(const JavaScriptContext&) = delete;
    JavaScriptContext& operator=(const JavaScriptContext&) = delete;

    // Runs the script as eval code; the result by the legacy rule: a boolean, number or string
    // as its text (numbers as JavaScript's ToString), everything else "" (undefined, null,
    // objects, functions, exceptions, syntax errors, time-outs). With a budget, the evaluation
    // counts against it, and does not run at all once it is spent.
    std::string evaluate(const std::string& script, ScriptTimeBudget* budget = nullptr);
    // Runs a page script for its effects; false when it threw, timed out or its budget was spent.
    bool run(const std::string& script, ScriptTimeBudget* budget = nullptr);

    void setDocument(const std::string& url, const std::string& title);
    // Calls the listeners of `type` on document and window (and their on<type> property) with an
    // event object {type, key}; gives how many ran. Exceptions in a listener are ignored.
    int dispatchEvent(const std::string& type, const std::string& key);

    struct State;  // public so the engine's C callbacks can name it

private:
    std::unique_ptr<State> state_;
};

} // namespace platform
