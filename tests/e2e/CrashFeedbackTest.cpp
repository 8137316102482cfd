// The crash path with real processes: the main instance is killed, its observer opens the
// crash-mode form, the scenario fills it in and sends it to a loopback helpdesk, and the observer
// relaunches the main instance, which adopts it. Also the form's Quit before any relaunch, a
// helpdesk that fails (the form stays, its Close leaves the relaunched instance running and
// watched), a relaunch that fails (the form says so and can ask again), and cancelling a send in
// either mode. The scenario acts on the form when it shows what the step needs (waitForWindow),
// never after a fixed time.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/FormSteps.h"
#include "tests/e2e/TraceLines.h"
#include "tests/e2e/LoopbackHelpdesk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* apiKey = "e2e-helpdesk-key";
// "e2e-helpdesk-key:X" in Base64: the key and the fixed placeholder password.
constexpr const char* expectedAuthorization = "Basic ZTJlLWhlbHBkZXNrLWtleTpY";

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
    pid_t startAndKillMain(const std::string& timeline) {
        app = start(timeline);
        const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
        EXPECT_TRUE(launched) << ::testing::PrintToString(app->lines());
        if (!launched) return -1;
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (stderrText().find(watchingLog) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << stderrText();
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return killMain(pidInTraceLine(*launched));
    }

    // Kills the first main instance (our child) once it has done what `waitFor` names; the
    // observer's identifier once its crash form shows, -1 as soon as either does not happen (so
    // the test ends, and its bundle copy ends the processes, before ctest's own time limit).
    pid_t killMain(pid_t observerPid, const std::string& waitFor = {}) {
        if (!waitFor.empty() && !app->waitForLine(waitFor, startTimeout)) {
            ADD_FAILURE() << ::testing::PrintToString(app->lines());
            return -1;
        }
        app->signal(SIGKILL);
        app->waitForExit(exitTimeout);
        if (!app->waitForLine("showing feedback form (crash mode)", startTimeout)) {
            ADD_FAILURE() << ::testing::PrintToString(app->lines());
            return -1;
        }
        return observerPid;
    }

    // Waits until the observer watches a main instance (it logs to the same standard error) `times` times.
    bool waitUntilWatching(std::size_t times) const {
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        for (;;) {
            const auto text = stderrText();
            std::size_t found = 0;
            for (auto at = text.find(watchingLog); at != std::string::npos; at = text.find(watchingLog, at + 1)) ++found;
            if (found >= times) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
    }

    // The error records of the report spools that carry a ticket, by process identifier.
    std::map<pid_t, std::vector<nlohmann::json>> ticketReports() const {
        std::map<pid_t, std::vector<nlohmann::json>> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle->folder() / "state", error)) {
            if (entry.path().extension() != ".jsonl") continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const auto record = nlohmann::json::parse(line, nullptr, false);
                if (record.is_discarded() || record.value("type", "") != "error") continue;
                if (!record.contains("additionalUserInfo") || !record["additionalUserInfo"].contains("ticket")) continue;
                found[record.value("pid", pid_t{-1})].push_back(record);
            }
        }
        return found;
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

    std::size_t count(const std::string& text) const { return app->countLines(text); }

    // Neither process is our child: ended once /proc lists none of the bundle's (zombies aside).
    bool waitUntilNoneRun() const {
        const auto deadline = std::chrono::steady_clock::now() + exitTimeout;
        while (!bundle->processes().empty()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    static constexpr const char* watchingLog = "ObserverApp:\twatching the main instance";

    std::unique_ptr<AppBundleCopy> bundle;
    std::unique_ptr<AppProcess> app;
};

TEST_F(CrashFeedback, TheReportReachesTheHelpdeskOnceAndTheRelaunchedInstanceAdoptsTheObserver) {
    LoopbackHelpdesk helpdesk(201);
    makeBundle(helpdesk.origin());
    const pid_t observerPid = startAndKillMain(crashForm().press("report").text());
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

TEST_F(CrashFeedback, BeforeAnyRelaunchTheFormsQuitEndsTheObserver) {
    LoopbackHelpdesk helpdesk(201);
    makeBundle(helpdesk.origin());
    const pid_t observerPid = startAndKillMain(crashForm().press("quit").text());
    ASSERT_GT(observerPid, 0);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", startTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(waitUntilNoneRun());
    EXPECT_EQ(count("[observer] app: launched"), 0u);
    EXPECT_TRUE(helpdesk.received().empty());
}

// A helpdesk that answers 500: the report stays on the failure view and the main instance is
// relaunched once. The view's Close then closes the form only: the relaunched instance runs on,
// watched, and killing it opens a new crash form.
TEST_F(CrashFeedback, AFailedSendKeepsTheReportAndItsCloseLeavesTheRelaunchedInstanceWatched) {
    LoopbackHelpdesk helpdesk(500);
    makeBundle(helpdesk.origin());
    const pid_t observerPid = startAndKillMain(
        crashForm().press("report").waitFor("controls, failure").press("failureClose").text());
    ASSERT_GT(observerPid, 0);
    ASSERT_TRUE(app->waitForLine("showing crash controls, failure", startTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(helpdesk.received().size(), 1u);
    const pid_t relaunched = waitForRelaunch(observerPid);
    ASSERT_GT(relaunched, 0);

    // Close: the form goes, both instances stay.
    ASSERT_TRUE(waitForLineAfter("[observer] window: closed", "[observer] scenario: pressButton failureClose"))
        << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(waitForLineAfter(helperEnabled, "[observer] app: launched")) << ::testing::PrintToString(app->lines());
    const auto& lines = app->lines();
    const auto closePressed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[observer] scenario: pressButton failureClose") != std::string::npos;
    });
    ASSERT_NE(closePressed, lines.end());
    // The report stayed on screen until Close: the form never closed by itself.
    EXPECT_TRUE(std::none_of(lines.begin(), closePressed, [](const std::string& line) {
        return line.find("[observer] window: closed") != std::string::npos;
    }));
    EXPECT_EQ(count("app: terminated"), 0u) << ::testing::PrintToString(app->lines());
    auto running = bundle->processes();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(::kill(relaunched, 0), 0);
    EXPECT_EQ(::kill(observerPid, 0), 0);

    // Still watched: its death opens the next crash form.
    ASSERT_TRUE(waitUntilWatching(2)) << stderrText();
    ::kill(relaunched, SIGKILL);
    // A fresh crash form: its fields not judged yet.
    const std::string freshCrashForm = "showing feedback form (crash mode): showing crash controls; email unchecked";
    readUntilCount(freshCrashForm, 2);
    EXPECT_EQ(count(freshCrashForm), 2u) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count("[observer] window: opened"), 2u);

    ::kill(observerPid, SIGTERM);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", exitTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(waitUntilNoneRun());
}

// The bundle's executable cannot be started when the helpdesk has refused the report: the form
// stays, says so, and its next send relaunches the main instance once the executable can run
// again. The helpdesk holds that second reply until the test has made the executable runnable.
TEST_F(CrashFeedback, AFailedRelaunchKeepsAUsableFormThatSaysSo) {
    LoopbackHelpdesk helpdesk({{500, false}, {201, true}});
    makeBundle(helpdesk.origin());
    app = start(crashForm().press("report").waitFor("relaunch failed").press("report").text());
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    const pid_t observerPid = pidInTraceLine(*launched);
    ASSERT_TRUE(waitUntilWatching(1)) << stderrText();
    // The running processes keep their program; only new launches fail.
    const auto executable = bundle->executable();
    const auto permissions = std::filesystem::status(executable).permissions();
    std::filesystem::permissions(executable, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::remove);
    ASSERT_EQ(killMain(observerPid), observerPid);

    // The form stays on its failure view with the message and its buttons, and sends again.
    ASSERT_TRUE(helpdesk.waitForRequests(2, startTimeout)) << ::testing::PrintToString(app->lines());
    const auto failed = app->waitForLine("showing crash controls, failure, relaunch failed", startTimeout);
    ASSERT_TRUE(failed) << ::testing::PrintToString(app->lines());
    EXPECT_NE(failed->find("[observer]"), std::string::npos) << *failed;
    EXPECT_NE(failed->find("close button shown"), std::string::npos) << *failed;
    EXPECT_NE(stderrText().find("relaunch failed"), std::string::npos);
    EXPECT_EQ(count("[observer] window: closed"), 0u);
    ASSERT_EQ(bundle->processes().size(), 1u);
    EXPECT_EQ(bundle->processes().front().pid, observerPid);

    std::filesystem::permissions(executable, permissions);
    helpdesk.release();
    const pid_t relaunched = waitForRelaunch(observerPid);
    ASSERT_GT(relaunched, 0);
    ASSERT_TRUE(waitForLineAfter("[observer] window: closed", "[observer] app: launched"))
        << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(waitForLineAfter(helperEnabled, "[observer] app: launched")) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count("--observerMode, hidden"), 1u);
    EXPECT_EQ(bundle->processes().size(), 2u);
    EXPECT_EQ(helpdesk.received().size(), 2u);

    // Quitting the relaunched instance ends both.
    ::kill(relaunched, SIGTERM);
    EXPECT_TRUE(waitUntilNoneRun());
}

// Cancelling a send that the helpdesk is slow to answer, first in the main instance's user-mode
// form, then in the observer's crash-mode form: each cancelled request completes as a failure that
// its own process reports once with the ticket; the user-mode form shows its failure view, the
// crash-mode form relaunches the main instance and stays on its failure view.
TEST_F(CrashFeedback, ACancelledSendIsAFailureWithItsTicketInBothModes) {
    LoopbackHelpdesk helpdesk({{201, true}});
    makeBundle(helpdesk.origin());
    FormSteps main("main");
    main.choose(1.0, "Send Feedback...").waitFor("feedback form (user mode)").fill().press("submit");
    main.waitFor("request under way").press("cancel");
    app = start(main.text() + ",\n" + crashForm().press("report").waitFor("request under way").press("cancel").text());
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    const pid_t observerPid = pidInTraceLine(*launched);
    const pid_t mainPid = app->pid();

    ASSERT_EQ(killMain(observerPid, "feedback form (user mode): showing user controls, failure"), observerPid);
    ASSERT_TRUE(app->waitForLine("[observer] scenario: pressButton cancel", startTimeout))
        << ::testing::PrintToString(app->lines());
    const pid_t relaunched = waitForRelaunch(observerPid);
    ASSERT_GT(relaunched, 0);
    ASSERT_TRUE(waitForLineAfter("showing crash controls, failure", "[observer] scenario: pressButton cancel"))
        << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count("[observer] window: closed"), 0u);
    // A request cancelled as soon as it is under way may not have reached the helpdesk yet.
    EXPECT_LE(helpdesk.received().size(), 2u);

    const auto reports = ticketReports();
    for (const pid_t pid : {mainPid, observerPid}) {
        ASSERT_EQ(reports.count(pid), 1u) << pid;
        ASSERT_EQ(reports.at(pid).size(), 1u) << pid;
        const auto& record = reports.at(pid).front();
        EXPECT_EQ(record.value("code", 0), -999) << record.dump();
        EXPECT_NE(record["additionalUserInfo"]["ticket"].dump().find("Vanished mid-talk"), std::string::npos)
            << record.dump();
    }

    ASSERT_TRUE(waitForLineAfter(helperEnabled, "[observer] app: launched")) << ::testing::PrintToString(app->lines());
    ::kill(relaunched, SIGTERM);
    EXPECT_TRUE(waitUntilNoneRun());
}

// Crash mode: a send cancelled while the helpdesk holds its reply, then the window's close button
// before the cancelled request completes. The cancelled send is reported once, with its ticket:
// the observer ends only after that report (should the completion come first, the form relaunches
// the main instance as usual and its close leaves both running).
TEST_F(CrashFeedback, ACancelledSendIsReportedOnceWhenTheCrashFormIsClosedBeforeItCompletes) {
    LoopbackHelpdesk helpdesk({{201, true}});
    makeBundle(helpdesk.origin());
    const pid_t observerPid = startAndKillMain(crashForm()
                                                   .press("report")
                                                   .waitFor("request under way")
                                                   .press("cancel")
                                                   .waitFor("close button shown")
                                                   .press("close")
                                                   .text());
    ASSERT_GT(observerPid, 0);
    ASSERT_TRUE(waitForLineAfter("[observer] window: closed", "[observer] scenario: pressButton close"))
        << ::testing::PrintToString(app->lines());

    // Either way the report is spooled once; the observer ends after it unless it relaunched.
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (ticketReports()[observerPid].empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (count("[observer] app: launched") == 0) {
        ASSERT_TRUE(app->waitForLine("[observer] app: terminated", exitTimeout)) << ::testing::PrintToString(app->lines());
        EXPECT_TRUE(waitUntilNoneRun());
    } else {
        const pid_t relaunched = waitForRelaunch(observerPid);
        ASSERT_GT(relaunched, 0);
        ASSERT_TRUE(waitForLineAfter(helperEnabled, "[observer] app: launched")) << ::testing::PrintToString(app->lines());
        ::kill(relaunched, SIGTERM);
        EXPECT_TRUE(waitUntilNoneRun());
    }
    const auto reports = ticketReports();
    ASSERT_EQ(reports.count(observerPid), 1u) << stderrText();
    ASSERT_EQ(reports.at(observerPid).size(), 1u);
    const auto& record = reports.at(observerPid).front();
    EXPECT_EQ(record.value("code", 0), -999) << record.dump();
    EXPECT_NE(record["additionalUserInfo"]["ticket"].dump().find("Vanished mid-talk"), std::string::npos) << record.dump();
    EXPECT_LE(helpdesk.received().size(), 1u);  // cancelled as soon as it was under way
}

} // namespace
} // namespace velmora::e2e
