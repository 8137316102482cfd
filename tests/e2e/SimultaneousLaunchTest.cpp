// Instances of the bundle launched at the same moment decide as if they had been launched one
// after the other: of three, two stay and one quits by itself (it finds two others before it).
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <optional>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto startTimeout = 90s;  // three sanitizer builds starting at once are slow
constexpr auto exitTimeout = 30s;
constexpr int rounds = 4;
const std::string helperEnabled = "banner: posted \"Helper Enabled\"";

class SimultaneousLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime folder of its own, so the registry holds only this test's instances.
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    std::unique_ptr<AppProcess> start(const std::string& name) {
        return std::make_unique<AppProcess>(
            bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (bundle.folder() / "config").string()},
                                               {"XDG_STATE_HOME", (bundle.folder() / "state").string()},
                                               {"XDG_RUNTIME_DIR", runtime.string()},
                                               {"VELMORA_DESKTOP", ""}},
            bundle.folder() / (name + ".stderr"));
    }

    AppBundleCopy bundle{".launch" + std::to_string(::getpid())};
    std::filesystem::path runtime = bundle.folder() / "runtime";
};

TEST_F(SimultaneousLaunch, AtLeastOneOfThreeQuitsAndAMainInstanceStays) {
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<AppProcess>> apps;
        for (int i = 0; i < 3; ++i) apps.push_back(start("round" + std::to_string(round) + "-" + std::to_string(i)));
        for (std::size_t i = 0; i < apps.size(); ++i)
            ASSERT_TRUE(apps[i]->waitForLine(helperEnabled, startTimeout)) << "instance " << i;

        // The one that came last finds two others before it (two main instances, or one with its
        // observer) and asks to quit after completing its launch; which ones quit depends on how
        // the three and their observers were scheduled, but the first to join always stays.
        std::vector<bool> quit(apps.size(), false);
        std::size_t quitters = 0;
        for (auto waited = 0ms; quitters == 0 && waited < startTimeout; waited += 50ms)
            for (std::size_t i = 0; i < apps.size(); ++i)
                if (!quit[i])
                    if (auto status = apps[i]->waitForExit(i == 0 ? 50ms : 0ms)) {
                        EXPECT_EQ(*status, 0) << "instance " << i;
                        quit[i] = true;
                        ++quitters;
                    }
        ASSERT_GE(quitters, 1u) << "no instance quit";
        // Give a second quitter the time its quit request takes.
        for (std::size_t i = 0; i < apps.size(); ++i)
            if (!quit[i])
                if (auto status = apps[i]->waitForExit(1s)) {
                    EXPECT_EQ(*status, 0) << "instance " << i;
                    quit[i] = true;
                    ++quitters;
                }
        EXPECT_LE(quitters, 2u) << "every instance quit";
        for (std::size_t i = 0; i < apps.size(); ++i) {
            if (quit[i]) continue;
            apps[i]->signal(SIGTERM);
            EXPECT_EQ(apps[i]->waitForExit(exitTimeout), 0) << "instance " << i;
        }
    }
}

} // namespace
} // namespace velmora::e2e
