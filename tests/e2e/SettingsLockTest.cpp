// Another process holds the settings lock for the whole show (here the test itself): the
// application waits for it a few seconds at its first settings write, says so once in its log,
// and goes on watching slides, so the poll window opens. One SIGTERM ends it and its observer,
// the settings file keeps the key the user wrote, and the log names the changes left unsaved.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/ProcessState.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

// PowerPoint shows a poll on its second slide and stays there.
constexpr const char* pollShow = R"({
  "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
  "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
    "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx",
      "slides": [ { "notes": "Start" }, { "notes": "<vlm>up</vlm>" } ] } ] } ],
  "sites": [ { "origin": "https://slides.velmora.com",
               "pages": { "/up": "<html><head><title>Up</title></head><body>poll</body></html>" } } ],
  "timeline": [
    { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 },
    { "at": 1.5, "action": "key", "key": "right" } ] })";

constexpr const char* usersSettings = R"({"userKey": "mine", "timerInterval": 0.2})";

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsLockHeld : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(bundle.folder() / "config");
        std::ofstream(bundle.folder() / "scenario.json") << pollShow;
        std::ofstream(settings) << usersSettings;
        lockFd = ::open((settings.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lockFd, 0);
        ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
    }
    void TearDown() override {
        if (lockFd >= 0) ::close(lockFd);
    }


    AppBundleCopy bundle{".settingslock" + std::to_string(::getpid())};
    std::filesystem::path settings = bundle.folder() / "config" / (bundle.bundleIdentifier() + ".json");
    int lockFd = -1;
};

TEST_F(SettingsLockHeld, ThePollWindowOpensOneSigtermEndsItAndTheUsersKeyStays) {
    AppProcess app(bundle.executable(), {"--skipApplicationFolderCheck"},
                   bundle.environment((bundle.folder() / "scenario.json").string()), bundle.stderrPath("main"));
    const auto launched = app.waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app.lines());
    const auto opened = app.waitForLine("now showing poll page https://slides.velmora.com/up \"Up\"", startTimeout);
    EXPECT_TRUE(opened) << bundle.stderrOf("main") << ::testing::PrintToString(app.lines());

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(waitUntilEnded(pidInTraceLine(*launched)));
    EXPECT_TRUE(bundle.processes().empty());

    // Nothing was written under a lock held elsewhere, and the log said so once.
    EXPECT_EQ(read(settings), usersSettings);
    const auto log = bundle.stderrOf("main");
    const std::string said = "UserDefaults:\tSettings file " + settings.string() + " not written: its lock";
    const auto first = log.find(said);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
    // The quit, still without the lock, names what it leaves unsaved.
    EXPECT_NE(log.find("UserDefaults:\tSettings file " + settings.string() + ": changes to \""), std::string::npos) << log;
    EXPECT_NE(log.find("are still unsaved"), std::string::npos) << log;
}

} // namespace
} // namespace velmora::e2e
