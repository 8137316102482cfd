// The change counter shared through the mapped lock file on a disk that cannot back its page (a
// full file system): the store never maps an unreserved page (the first touch would be SIGBUS),
// works on by checking the file, and says so once.
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using testing_support::TemporaryDirectory;

struct LockFileCase {
    const char* name;
    // Prepares "<settings>.lock" before the store first looks at it.
    void (*prepare)(const std::string& lockPath);
};

void PrintTo(const LockFileCase& c, std::ostream* out) { *out << c.name; }

class CounterSpaceTest : public testing::TestWithParam<LockFileCase> {
protected:
    void SetUp() override {
        setDiagnosticHandler([this](const std::string& message) {
            std::lock_guard lock(mutex);
            reports.push_back(message);
        });
        // The disk is full: no block can be reserved.
        JsonFileUserDefaultsStore::setSpaceReserverForTesting([this](int, off_t) {
            ++reserveCalls;
            return ENOSPC;
        });
    }
    void TearDown() override {
        JsonFileUserDefaultsStore::setSpaceReserverForTesting(nullptr);
        setDiagnosticHandler(nullptr);
    }
    std::vector<std::string> takeReports() {
        std::lock_guard lock(mutex);
        return reports;
    }

    TemporaryDirectory directory;
    std::mutex mutex;
    std::vector<std::string> reports;
    std::atomic<int> reserveCalls{0};
};

TEST_P(CounterSpaceTest, SettingsWorkWithoutTheCounterAndSaySoOnce) {
    const std::string path = directory.file("com.velmora.app.json");
    GetParam().prepare(path + ".lock");

    auto writerStore = std::make_shared<JsonFileUserDefaultsStore>(path);
    auto readerStore = std::make_shared<JsonFileUserDefaultsStore>(path);
    UserDefaults writer(writerStore);
    UserDefaults reader(readerStore);

    EXPECT_TRUE(reader.objectForKey("a").isNull());
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(writer.set("a", n));
        // Without the counter, another store finds the write by checking the file.
        readerStore->synchronize();
        EXPECT_EQ(reader.integerForKey("a"), n);
    }
    EXPECT_FALSE(writerStore->hasSharedCounter());
    EXPECT_FALSE(readerStore->hasSharedCounter());
    EXPECT_GE(reserveCalls.load(), 1);

    // Once per store, however many loads and writes followed.
    const auto said = takeReports();
    ASSERT_EQ(said.size(), 2u);
    for (const auto& message : said)
        EXPECT_NE(message.find(path + ".lock cannot hold the change counter (No space left on device)"),
                  std::string::npos)
            << message;

    // Room again: a store maps the counter, and the others' writes reach it through it.
    JsonFileUserDefaultsStore::setSpaceReserverForTesting(nullptr);
    auto later = std::make_shared<JsonFileUserDefaultsStore>(path);
    UserDefaults laterDefaults(later);
    EXPECT_EQ(laterDefaults.integerForKey("a"), 5);
    EXPECT_TRUE(later->hasSharedCounter());
    struct stat info {};
    ASSERT_EQ(::stat((path + ".lock").c_str(), &info), 0);
    EXPECT_GE(info.st_blocks, 1) << "the counter's page is allocated, not a hole";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CounterSpaceTest,
    testing::Values(LockFileCase{"no_lock_file_yet", [](const std::string&) {}},
                    // Left by an earlier version that extended the file with ftruncate(): long
                    // enough, yet no block behind it.
                    LockFileCase{"lock_file_that_is_a_hole",
                                 [](const std::string& lockPath) {
                                     const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                                     ASSERT_GE(fd, 0);
                                     ASSERT_EQ(::ftruncate(fd, 8), 0);
                                     ::close(fd);
                                 }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace platform
