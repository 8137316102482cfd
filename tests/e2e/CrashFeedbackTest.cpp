// The crash path with real processes: the main instance is killed, its observer opens the
// crash-mode form, the scenario fills it in and sends it to a loopback helpdesk, and the observer
// relaunches the main instance, which adopts it. Also the form's Quit, and a helpdesk that fails.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/TraceLines.h"
#include "tests/e2e/LoopbackHelpdesk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* apiKey = "e2e-helpdesk-key";
// "e2e-helpdesk-key:X" in Base64: the key and the fixed placeholder password.
constexpr const char* expectedAuthorization = "Basic ZTJlLWhlbHBkZXNrLWtleTpY";

// The observer's timeline starts with its own start; the form's actions come well after the test
// has killed the main instance (which it does as soon as the observer watches).
constexpr double formActionsAt = 4.0;

// Fills in the form and presses `finalButton`; then, when given, presses `laterButton` a while after.
std::string formActions(const std::string& finalButton, const std::string& laterButton = {}) {
    std::ostringstream out;
    double at = formActionsAt;
    auto action = [&](const std::string& body) {
        out << (out.tellp() > 0 ? ",\n" : "") << R"(    {"process": "observer", "at": )" << at << ", " << body << "}";
        at += 0.1;
    };
    action(R"("action": "typeText", "field": "email", "text": "ada@example.com")");
    action(R"("action": "leaveField", "field": "email")");
    action(R"("action": "typeText", "field": "subject", "text": "Vanished mid-talk")");
    action(R"("action": "leaveField", "field": "subject")");
    action(R"("action": "typeText", "field": "description", "text": "The helper disappeared on slide 3.")");
    action(R"("action": "leaveField", "field": "description")");
    action(R"("action": "pressButton", "button": ")" + finalButton + "\"");
    at += 3.0;
    if (!laterButton.empty()) action(R"("action": "pressButton", "button": ")" + laterButton + "\"");
    return out.str();
}

class CrashFeedback : public ::testing::Test {
protected:
    // The bundle copy's helpdesk is `origin`, with a key of the test's.
    void makeBundle(const std::string& origin) {
        bundle = std::make_unique<AppBundleCopy>(".crash" + std::to_string(::getpid()),
                                                 std::map<std::string, std::string>{
                                                     {"VelmoraHelpdeskHost", origin}, {"VelmoraHelpdeskAPIKey", apiKey}});
    }

    std::unique_ptr<AppProcess> start(const std::string& timeline) {
        const auto scenario = bundle->folder() / "scenario.json";
        // The relaunched instance runs without --skipApplicationFolderCheck: it declines the offer.
        std::ofstream(scenario) << "{\"alertAnswers\": [\"Do Not Move\"], \"timeline\": [\n" << timeline << "\n]}\n";
        return std::make_unique<AppProcess>(
            bundle->executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
            bundle->environment(scenario.string()),
            bundle->folder() / "main.stderr");
    }

    std::string stderrText() const {
        std::ifstream in(bundle->folder() / "main.stderr");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Starts the application with the observer's form actions, waits until the observer watches
    // and kills the main instance; the observer's process identifier.
    pid_t startAndKillMain(const std::string& finalButton, const std::string& laterButton = {}) {
        app = start(formActions(finalButton, laterButton));
        const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
        EXPECT_TRUE(launched) << ::testing::PrintToString(app->lines());
        if (!launched) return -1;
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (stderrText().find("ObserverApp:\twatching the main instance") == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << stderrText();
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        app->signal(SIGKILL);
        app->waitForExit(exitTimeout);
        EXPECT_TRUE(app->waitForLine("showing feedback form (crash mode)", startTimeout))
            << ::testing::PrintToString(app->lines());
        return pidInTraceLine(*launched);
    }

    // The relaunched main instance: its identifier from the observer's launch line, once it runs.
    pid_t waitForRelaunch(pid_t observerPid) {
        const auto line = app->waitForLine("[observer] app: launched", startTimeout);
        EXPECT_TRUE(line) << ::testing::PrintToString(app->lines());
        if (!line) return -1;
        EXPECT_NE(line->find("--observerPid=" + std::to_string(observerPid)), std::string::npos) << *line;
        EXPECT_EQ(line->find("hidden"), std::string::npos) << *line;
        return pidInTraceLine(*line);
    }

    // Reads the trace until `text` has shown up `times` times (or the deadline passed).
    void readUntilCount(const std::string& text, std::size_t times) {
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (count(text) < times && std::chrono::steady_clock::now() < deadline) app->waitForLine("\n", 100ms);
    }

    // Whether a line with `text` shows up after the first line with `marker`.
    bool waitForLineAfter(const std::string& text, const std::string& marker) {
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        for (;;) {
            const auto& lines = app->lines();
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [&](const std::string& line) { return line.find(marker) != std::string::npos; });
            if (at != lines.end() && std::any_of(at, lines.end(), [&](const std::string& line) {
                    return line.find(text) != std::string::npos;
                }))
                return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            app->waitForLine("\n", 100ms);
        }
    }

    std::size_t count(const std::string& text) const {
        const auto& lines = app->lines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // Neither process is our child: ended once /proc lists none of the bundle's (zombies aside).
    bool waitUntilNoneRun() const {
        const auto deadline = std::chrono::steady_clock::now() + exitTimeout;
        while (!bundle->processes().empty()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    std::unique_ptr<AppBundleCopy> bundle;
    std::unique_ptr<AppProcess> app;
};

TEST_F(CrashFeedback, TheReportReachesTheHelpdeskOnceAndTheRelaunchedInstanceAdoptsTheObserver) {
    LoopbackHelpdesk helpdesk(201);
    makeBundle(helpdesk.origin());
    const pid_t observerPid = startAndKillMain("report");
    ASSERT_GT(observerPid, 0);

    ASSERT_TRUE(helpdesk.waitForRequests(1, startTimeout));
    const pid_t relaunched = waitForRelaunch(observerPid);
    ASSERT_GT(relaunched, 0);
    // The relaunched instance is up (its banner) and did not start an observer of its own.
    ASSERT_TRUE(app->waitForLine("[observer] window: closed", startTimeout)) << ::testing::PrintToString(app->lines());
    // The first instance may have died before its banner; the relaunched one posts its own.
    ASSERT_TRUE(waitForLineAfter(helperEnabled, "[observer] app: launched")) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count("--observerMode, hidden"), 1u);
    auto running = bundle->processes();
    ASSERT_EQ(running.size(), 2u);
    std::sort(running.begin(), running.end(), [](auto& a, auto& b) { return a.pid < b.pid; });
    for (const auto& process : running) {
        if (process.pid == observerPid)
            EXPECT_EQ(process.arguments, std::vector<std::string>{"--observerMode"});
        else
            EXPECT_EQ(process.pid, relaunched);
    }

    const auto requests = helpdesk.received();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v2/tickets");
    EXPECT_EQ(request.headers.at("authorization"), expectedAuthorization);
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    const auto ticket = nlohmann::json::parse(request.body);
    EXPECT_EQ(ticket.at("email"), "ada@example.com");
    EXPECT_EQ(ticket.at("subject"), "Vanished mid-talk");
    EXPECT_EQ(ticket.at("description"), "The helper disappeared on slide 3.");
    EXPECT_TRUE(ticket.at("product_id").is_number_integer());
    EXPECT_EQ(ticket.at("custom_fields").at("mac_app_feedback_origin"), "Automatic Crash Report");
    // The key reaches the helpdesk only, never the logs.
    EXPECT_EQ(stderrText().find(apiKey), std::string::npos);

    // Quitting the relaunched instance ends both, the observer first.
    ::kill(relaunched, SIGTERM);
    EXPECT_TRUE(waitUntilNoneRun());
    readUntilCount("app: terminated", 2);
    EXPECT_EQ(count("app: terminated"), 2u) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(helpdesk.received().size(), 1u);
}

TEST_F(CrashFeedback, TheFormsQuitEndsTheObserver) {
    LoopbackHelpdesk helpdesk(201);
    makeBundle(helpdesk.origin());
    const pid_t observerPid = startAndKillMain("quit");
    ASSERT_GT(observerPid, 0);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", startTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(waitUntilNoneRun());
    EXPECT_EQ(count("[observer] app: launched"), 0u);
    EXPECT_TRUE(helpdesk.received().empty());
}

// A helpdesk that answers 500, or none at all: the form keeps the report on its failure view, the
// main instance is relaunched all the same, and the form's Close (Quit in crash mode) then ends
// every instance.
class CrashFeedbackFailure : public CrashFeedback, public ::testing::WithParamInterface<bool> {};

TEST_P(CrashFeedbackFailure, LeavesTheFormOnItsFailureViewAndItsCloseEndsEveryInstance) {
    const bool reachable = GetParam();
    std::unique_ptr<LoopbackHelpdesk> helpdesk = std::make_unique<LoopbackHelpdesk>(500);
    const auto origin = helpdesk->origin();
    if (!reachable) helpdesk.reset();  // its port is closed again
    makeBundle(origin);

    const pid_t observerPid = startAndKillMain("report", "failureClose");
    ASSERT_GT(observerPid, 0);
    ASSERT_TRUE(app->waitForLine("showing crash controls, failure", startTimeout)) << ::testing::PrintToString(app->lines());
    if (helpdesk) {
        EXPECT_EQ(helpdesk->received().size(), 1u);
    }
    ASSERT_GT(waitForRelaunch(observerPid), 0);

    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", startTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(waitUntilNoneRun());
    // The report stayed on screen until Close: the form never closed by itself.
    const auto& lines = app->lines();
    const auto closePressed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[observer] scenario: pressButton failureClose") != std::string::npos;
    });
    ASSERT_NE(closePressed, lines.end());
    EXPECT_TRUE(std::none_of(lines.begin(), closePressed, [](const std::string& line) {
        return line.find("[observer] window: closed") != std::string::npos;
    }));
}

INSTANTIATE_TEST_SUITE_P(Helpdesk, CrashFeedbackFailure, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Answers500") : std::string("Unreachable");
                         });

} // namespace
} // namespace velmora::e2e
