// The settings lock held by someone else (another process, or another open file of this one, as
// flock(2) treats them alike): a write waits for it a bounded time, then keeps its change in
// memory, says so once, and writes it with a later write once the lock is free. The user's keys
// in the file are never lost, and reads never wait for the lock.
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "platform/foundation/SettingsJson.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing_support::readWholeFile;
using testing_support::TemporaryDirectory;

enum class Holder { anotherProcess, anotherOpenFile };

// Holds flock(LOCK_EX) on `lockPath` until release() or its end.
class HeldLock {
public:
    HeldLock(Holder holder, const std::string& lockPath) {
        if (holder == Holder::anotherOpenFile) {
            fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
            return;
        }
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            // Only async-signal-safe calls in the child of a threaded process. It ends with the
            // test, and sees the end of the pipe once the test closes its side.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(fromChild[1], &held, 1);
            char ignored;
            [[maybe_unused]] auto read = ::read(toChild[0], &ignored, 1);  // ends when the parent closes it
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        release_ = toChild[1];
        char held = 'n';
        held_ = child_ > 0 && ::read(fromChild[0], &held, 1) == 1 && held == 'y';
        ::close(fromChild[0]);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }

    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
        child_ = -1;
    }

private:
    int fd_ = -1;
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = false;
};

class SettingsLockTest : public ::testing::TestWithParam<Holder> {
protected:
    void SetUp() override {
        setDiagnosticHandler([this](const std::string& message) {
            std::lock_guard lock(reportsMutex);
            reports.push_back(message);
        });
        // The user's own key, written before any store of ours runs.
        TemporaryDirectory::writeTo(path, R"({"userKey": "mine"})");
        store->setLockTimeLimit(100ms);
    }
    void TearDown() override { setDiagnosticHandler(nullptr); }

    Dictionary onDisk() const { return settingsFromJson(readWholeFile(path)).value_or(Dictionary{{"unreadable", true}}); }

    std::vector<std::string> reported() {
        std::lock_guard lock(reportsMutex);
        return reports;
    }

    TemporaryDirectory directory;
    const std::string path = directory.file("com.velmora.app.json");
    std::shared_ptr<JsonFileUserDefaultsStore> store = std::make_shared<JsonFileUserDefaultsStore>(path);
    UserDefaults defaults{store};
    std::mutex reportsMutex;
    std::vector<std::string> reports;
};

TEST_P(SettingsLockTest, AWriteThatCannotGetTheLockIsKeptSaidOnceAndWrittenByALaterWrite) {
    HeldLock lock(GetParam(), path + ".lock");
    ASSERT_TRUE(lock.held());

    const Dictionary sources{{"Keynote", "13.1"}};
    EXPECT_TRUE(defaults.set("sources", sources));
    EXPECT_TRUE(defaults.set("other", 2));
    // This process reads its changes; the file is as the user left it.
    EXPECT_EQ(defaults.dictionaryForKey("sources"), sources);
    EXPECT_EQ(defaults.integerForKey("other"), 2);
    EXPECT_EQ(defaults.stringForKey("userKey"), "mine");
    EXPECT_EQ(onDisk(), (Dictionary{{"userKey", "mine"}}));
    EXPECT_TRUE(store->hasPendingChanges());
    const auto said = reported();
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said.front().find(path + " not written: its lock " + path + ".lock is held elsewhere"), std::string::npos)
        << said.front();

    // Meanwhile the holder changes the file: a later write keeps that as well.
    TemporaryDirectory::writeTo(path, R"({"userKey": "mine", "theirs": true})");
    lock.release();
    EXPECT_TRUE(defaults.set("third", 3));
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_EQ(onDisk(), (Dictionary{{"userKey", "mine"}, {"theirs", true}, {"sources", sources}, {"other", 2}, {"third", 3}}));
    EXPECT_EQ(reported().size(), 1u);

    // Said again when the lock is held again after a write got it.
    HeldLock again(GetParam(), path + ".lock");
    ASSERT_TRUE(again.held());
    EXPECT_TRUE(defaults.removeObjectForKey("other"));
    EXPECT_TRUE(defaults.objectForKey("other").isNull());
    EXPECT_EQ(reported().size(), 2u);
    again.release();
    // A change kept in memory is written by synchronize() as well (what a quitting process calls),
    // and then nothing is said to be unsaved.
    defaults.synchronize();
    EXPECT_EQ(onDisk(), (Dictionary{{"userKey", "mine"}, {"theirs", true}, {"sources", sources}, {"third", 3}}));
    EXPECT_EQ(reported().size(), 2u) << ::testing::PrintToString(reported());
}

// What a quit does while the lock stays held: synchronize() returns, the file is left alone, and the
// log names every key whose change (a removal too) is not saved.
TEST_P(SettingsLockTest, SynchronizeWhileTheLockIsHeldReturnsLeavesTheFileAndNamesTheUnsavedKeys) {
    HeldLock lock(GetParam(), path + ".lock");
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(defaults.set("sources", Dictionary{{"Keynote", "13.1"}}));
    EXPECT_TRUE(defaults.removeObjectForKey("userKey"));
    defaults.synchronize();
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_EQ(onDisk(), (Dictionary{{"userKey", "mine"}}));
    const auto said = reported();
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_NE(said.back().find(path + ": changes to \"sources\", \"userKey\" are still unsaved"), std::string::npos)
        << said.back();
}

// How many open files of this process name `path`.
int openFilesOf(const std::string& path) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == path) ++count;
    }
    return count;
}

TEST_P(SettingsLockTest, ReadsNeverWaitForAWriterThatWaitsForTheLock) {
    store->setLockTimeLimit(60s);
    HeldLock lock(GetParam(), path + ".lock");
    ASSERT_TRUE(lock.held());
    // Read once first: the change counter is mapped now, not while the writer runs.
    EXPECT_EQ(defaults.stringForKey("userKey"), "mine");
    const int before = openFilesOf(path + ".lock");
    bool written = false;
    std::thread writer([&] { written = defaults.set("sources", Dictionary{{"Keynote", "13.1"}}); });
    // The writer has opened the lock file: it waits for the lock now, holding nothing readers need.
    for (int round = 0; round < 10000 && openFilesOf(path + ".lock") == before; ++round)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(openFilesOf(path + ".lock"), before);
    // Were reads to wait for the writer, this would return only after its minute.
    EXPECT_EQ(defaults.stringForKey("userKey"), "mine");
    lock.release();
    writer.join();
    EXPECT_TRUE(written);
    // The writer got the lock after all: nothing was kept back, nothing said.
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_EQ(onDisk(), (Dictionary{{"userKey", "mine"}, {"sources", Dictionary{{"Keynote", "13.1"}}}}));
    EXPECT_TRUE(reported().empty()) << ::testing::PrintToString(reported());
}

INSTANTIATE_TEST_SUITE_P(Holders, SettingsLockTest, ::testing::Values(Holder::anotherProcess, Holder::anotherOpenFile),
                         [](const auto& testCase) {
                             return std::string(testCase.param == Holder::anotherProcess ? "AnotherProcess"
                                                                                          : "AnotherOpenFile");
                         });

} // namespace
} // namespace platform
