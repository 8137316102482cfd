// A main instance that dies right after launching its observer, while its parent holds off reaping
// it (a zombie for seconds, as under a slow launcher or a container's init): the observer takes the
// zombie for the end it is there for and shows one crash form; it never becomes a main instance
// of its own. With every main instance crashed (killed by this test) as soon as it has its
// observer, launched or adopted, and this test as the late reaper of every process that loses its
// parent, each crash ends in one form and nothing chains.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/LoopbackHelpdesk.h"
#include "tests/e2e/ProcessState.h"
#include "tests/e2e/RegistryEntries.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for the observer to count, decide and settle several times over.
constexpr auto heldUnreaped = 4s;
const std::string observerLaunched = "--observerMode, hidden";
const std::string crashFormOpened = "[observer] window: opened";

class UnreapedMain : public ::testing::Test {
protected:
    void makeBundle(const std::map<std::string, std::string>& infoStrings) {
        bundle = std::make_unique<AppBundleCopy>(".unreaped" + std::to_string(::getpid()), infoStrings);
        // A runtime folder of the test's own: the registry this test reads holds its instances only.
        fs::create_directory(runtimeFolder());
        fs::permissions(runtimeFolder(), fs::perms::owner_all);
    }

    fs::path runtimeFolder() const { return bundle->folder() / "runtime"; }

    std::unique_ptr<AppProcess> start(const std::string& timeline = {}) {
        std::string scenario;
        if (!timeline.empty()) {
            scenario = (bundle->folder() / "scenario.json").string();
            std::ofstream(scenario) << "{\"alertAnswers\": [\"Do Not Move\"], \"timeline\": [\n" << timeline << "\n]}\n";
        }
        auto environment = bundle->environment(scenario);
        environment["XDG_RUNTIME_DIR"] = runtimeFolder().string();
        return std::make_unique<AppProcess>(bundle->executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            environment, bundle->stderrPath("main"));
    }

    // The running main instance of the copy (the process without --observerMode), if there is one.
    std::optional<pid_t> runningMainInstance() const {
        const auto mains = bundle->mainInstances();
        return mains.empty() ? std::nullopt : std::optional(mains.front());
    }

    // Whether the registry entry of `pid` names it a main instance with `observer` as its own: it
    // has adopted that observer.
    bool adopted(pid_t pid, pid_t observer) const {
        const auto entry = registryEntryOf(runtimeFolder() / "velmora-processes", pid);
        return entry && entry->role == platform::InstanceRole::main && entry->observer == observer;
    }

    std::size_t count(const AppProcess& app, const std::string& text) const { return app.countLines(text); }

    // Reads the trace until `text` has shown up `times` times; fails the test on a chain.
    bool readUntil(AppProcess& app, const std::string& text, std::size_t times) const {
        return bundle->watchProcesses(startTimeout, [&] {
            app.waitForLine("\n", 50ms, app.lines().size());
            return count(app, text) >= times;
        });
    }

    std::unique_ptr<AppBundleCopy> bundle;
};

TEST_F(UnreapedMain, AMainKilledRightAfterLaunchingItsObserverShowsOneCrashFormAndLaunchesNothing) {
    makeBundle({});
    auto app = start();
    const auto launched = app->waitForLine(observerLaunched, startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    // At once, and not reaped: the observer finds a zombie where its launcher was.
    app->signal(SIGKILL);
    const pid_t observerPid = pidInTraceLine(*launched);

    ASSERT_TRUE(readUntil(*app, "showing feedback form (crash mode)", 1)) << bundle->stderrOf("main");
    bundle->watchProcesses(heldUnreaped, [] { return false; }, 1);
    EXPECT_TRUE(isZombie(app->pid()));
    EXPECT_EQ(count(*app, observerLaunched), 1u) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count(*app, crashFormOpened), 1u) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count(*app, "[observer] " + helperEnabled), 0u) << "the observer started as a main instance";
    const auto running = bundle->processes();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running.front().pid, observerPid);
    EXPECT_EQ(running.front().arguments, std::vector<std::string>{"--observerMode"});

    EXPECT_FALSE(app->waitForExit(exitTimeout)) << "the main instance was killed";
    ::kill(observerPid, SIGTERM);
    EXPECT_TRUE(bundle->watchProcesses(exitTimeout, [&] { return bundle->processes().empty(); }, 1));
}

// Every process that loses its parent comes to this test, which reaps none of them until the end.
class LateReaper {
public:
    LateReaper() { active_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
    ~LateReaper() {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        // Only the orphans given to this test are left as its children by now.
        for (;;) {
            const pid_t reaped = ::waitpid(-1, nullptr, WNOHANG);
            if (reaped > 0 || (reaped < 0 && errno == EINTR)) continue;
            break;
        }
    }
    bool active() const { return active_; }

private:
    bool active_ = false;
};

TEST_F(UnreapedMain, AMainThatCrashesAtEveryStartEndsInOneCrashFormPerCrash) {
    LoopbackHelpdesk helpdesk(201);
    makeBundle({{"VelmoraHelpdeskHost", helpdesk.origin()}, {"VelmoraHelpdeskAPIKey", "e2e-helpdesk-key"}});
    LateReaper reaper;
    ASSERT_TRUE(reaper.active());
    // The first crash form is sent, which relaunches the main instance; that one is crashed as well
    // and the second form quits, ending the observer.
    // The form is filled in only after a few seconds: the first main instance stays a zombie
    // meanwhile.
    const auto observerStep = [](const std::string& body) {
        return R"(    {"process": "observer", "at": )" + std::to_string(heldUnreaped.count()) + ", " + body + "}";
    };
    const std::string timeline =
        observerStep(R"step("action": "waitForWindow", "title": "Send Feedback", "showing": "feedback form (crash mode)")step") + ",\n" +
        observerStep(R"step("action": "typeText", "field": "email", "text": "ada@example.com")step") + ",\n" +
        observerStep(R"step("action": "leaveField", "field": "email")step") + ",\n" +
        observerStep(R"step("action": "typeText", "field": "subject", "text": "Crashes at start")step") + ",\n" +
        observerStep(R"step("action": "leaveField", "field": "subject")step") + ",\n" +
        observerStep(R"step("action": "typeText", "field": "description", "text": "Every time.")step") + ",\n" +
        observerStep(R"step("action": "leaveField", "field": "description")step") + ",\n" +
        observerStep(R"step("action": "pressButton", "button": "report")step") + ",\n" +
        observerStep(R"step("action": "waitForWindow", "title": "Send Feedback", "showing": "crash controls; email unchecked")step") +
        ",\n" + observerStep(R"step("action": "pressButton", "button": "quit")step");
    auto app = start(timeline);
    const auto launched = app->waitForLine(observerLaunched, startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    // The first main instance crashes as soon as it has launched its observer.
    app->signal(SIGKILL);
    const pid_t observerPid = pidInTraceLine(*launched);

    // The first crash: its form shows while the main instance is still a zombie, and nothing else
    // is launched while it stays one.
    ASSERT_TRUE(readUntil(*app, crashFormOpened, 1)) << bundle->stderrOf("main");
    bundle->watchProcesses(heldUnreaped / 2, [] { return false; });
    EXPECT_EQ(bundle->processes().size(), 1u);
    EXPECT_TRUE(isZombie(app->pid()));
    // The relaunched main instance (the observer's child) crashes as soon as it has adopted the
    // observer, and the second form shows. The trace is read meanwhile so no writer ever blocks.
    std::optional<pid_t> relaunched;
    ASSERT_TRUE(bundle->watchProcesses(startTimeout, [&] {
        app->waitForLine("\n", 1ms, app->lines().size());
        relaunched = runningMainInstance();
        return relaunched && adopted(*relaunched, observerPid);
    })) << ::testing::PrintToString(app->lines());
    ::kill(*relaunched, SIGKILL);
    const auto relaunch = app->waitForLine("[observer] app: launched", startTimeout);
    ASSERT_TRUE(relaunch) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(pidInTraceLine(*relaunch), *relaunched) << *relaunch;
    ASSERT_TRUE(readUntil(*app, crashFormOpened, 2)) << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(readUntil(*app, "[observer] app: terminated", 1)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(bundle->watchProcesses(exitTimeout, [&] { return bundle->processes().empty(); }));

    EXPECT_EQ(count(*app, observerLaunched), 1u) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(count(*app, crashFormOpened), 2u) << ::testing::PrintToString(app->lines());
    EXPECT_EQ(helpdesk.received().size(), 1u) << ::testing::PrintToString(app->lines());
    EXPECT_FALSE(app->waitForExit(exitTimeout)) << "the main instance was killed";
    int status = 0;
    EXPECT_EQ(::waitpid(observerPid, &status, 0), observerPid) << "the observer came to this test";
}

} // namespace
} // namespace velmora::e2e
