#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "platform/foundation/SettingsJson.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using testing_support::readWholeFile;
using testing_support::TemporaryDirectory;

// One version of the state the writer stores; every part can be checked against the counter, so
// a mix of two versions or a cut-off file shows.
Dictionary stateFor(std::int64_t counter) {
    return Dictionary{{"counter", counter},
                      {"check", "v" + std::to_string(counter)},
                      {"padding", std::string(4000 + static_cast<std::size_t>(counter % 997), 'x')}};
}

bool isComplete(const Dictionary& state) {
    auto counter = state.get("counter").intValue();
    return counter && state == stateFor(*counter);
}

// Kills and reaps the writer whatever way the test ends.
struct ChildProcess {
    pid_t pid = -1;
    ~ChildProcess() { stop(); }
    int stop() {
        int status = 0;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            pid = -1;
        }
        return status;
    }
};

[[noreturn]] void runWriter(const std::string& path) {
    UserDefaults defaults(std::make_shared<JsonFileUserDefaultsStore>(path));
    for (std::int64_t counter = 1;; ++counter) defaults.set("state", stateFor(counter));
}

TEST(UserDefaultsCrossProcessTest, ReaderOnlyEverSeesCompleteVersionsOfAWriterKilledMidway) {
    TemporaryDirectory directory;
    const std::string path = directory.file("com.velmora.app.json");

    ChildProcess writer;
    writer.pid = ::fork();
    ASSERT_GE(writer.pid, 0);
    if (writer.pid == 0) runWriter(path);

    UserDefaults reader(std::make_shared<JsonFileUserDefaultsStore>(path));
    std::int64_t last = 0;
    int versionsSeen = 0;
    // Bounded so a broken writer fails the test instead of hanging it.
    for (long round = 0; round < 5'000'000 && versionsSeen < 30; ++round) {
        auto state = reader.dictionaryForKey("state");
        if (!state) {
            ASSERT_EQ(last, 0) << "the value vanished after version " << last;
            ::sched_yield();
            continue;
        }
        ASSERT_TRUE(isComplete(*state)) << "a mixed or partial version after " << last;
        auto counter = *state->get("counter").intValue();
        ASSERT_GE(counter, last) << "went back in time";
        if (counter != last) ++versionsSeen;
        last = counter;

        // The raw file, read without any cache, is always one whole JSON document.
        if (round % 16 == 0) {
            auto raw = settingsFromJson(readWholeFile(path));
            ASSERT_TRUE(raw) << "the settings file was seen half-written";
            ASSERT_TRUE(isComplete(raw->get("state").dictionaryValue() ? *raw->get("state").dictionaryValue()
                                                                       : Dictionary{}));
        }
    }
    EXPECT_GE(versionsSeen, 30);

    int status = writer.stop();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // Killed in the middle of whatever it was doing: the file still holds one whole version.
    UserDefaults after(std::make_shared<JsonFileUserDefaultsStore>(path));
    auto state = after.dictionaryForKey("state");
    ASSERT_TRUE(state);
    EXPECT_TRUE(isComplete(*state));
    EXPECT_GE(*state->get("counter").intValue(), last);

    // Reading it already cleared what the killed writer left behind, and the next write works.
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    ASSERT_TRUE(after.set("state", stateFor(1)));
    EXPECT_TRUE(isComplete(
        *UserDefaults(std::make_shared<JsonFileUserDefaultsStore>(path)).dictionaryForKey("state")));
}

} // namespace
} // namespace platform
