// Settings paths that are never read nor replaced: not a regular file, or too large.
#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace platform {
namespace {

using testing_support::readWholeFile;
using testing_support::TemporaryDirectory;

struct RefusedPathCase {
    const char* name;
    // Makes the path; returns what must still be found there afterwards (text of a file, or
    // empty for things that are no file).
    std::function<std::string(const std::string& path)> make;
    mode_t type;
};

void PrintTo(const RefusedPathCase& c, std::ostream* out) {
    *out << c.name;
}

std::string tooLargeFile(const std::string& path) {
    // Valid settings, only too many bytes of them.
    std::string text = "{\"a\": \"" + std::string(JsonFileUserDefaultsStore::maxFileSize, 'x') + "\"}";
    TemporaryDirectory::writeTo(path, text);
    return text;
}

class UserDefaultsRefusedPathTest : public testing::TestWithParam<RefusedPathCase> {
protected:
    void TearDown() override { setDiagnosticHandler({}); }
    TemporaryDirectory directory;
};

TEST_P(UserDefaultsRefusedPathTest, IsNeitherReadNorReplacedAndSettingsLiveInMemory) {
    std::vector<std::string> reports;
    setDiagnosticHandler([&](const std::string& message) { reports.push_back(message); });
    const std::string path = directory.file("settings.json");
    const std::string contents = GetParam().make(path);

    auto store = std::make_shared<JsonFileUserDefaultsStore>(path);
    UserDefaults defaults(store);
    defaults.registerDefaults(Dictionary{{"timerInterval", 0.5}});
    EXPECT_TRUE(defaults.objectForKey("a").isNull());
    EXPECT_EQ(defaults.doubleForKey("timerInterval"), 0.5);
    EXPECT_TRUE(defaults.synchronize());

    ASSERT_TRUE(defaults.set("b", 2));
    EXPECT_EQ(defaults.integerForKey("b"), 2) << "kept in memory for this process";
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(defaults.integerForKey("b"), 2);

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, GetParam().type) << "the path was replaced";
    if (S_ISREG(info.st_mode)) {
        EXPECT_EQ(readWholeFile(path), contents);
    }
    ASSERT_EQ(reports.size(), 1u) << "reported once";
    EXPECT_NE(reports[0].find(path), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultsRefusedPathTest,
    testing::Values(
        RefusedPathCase{"directory",
                        [](const std::string& path) {
                            ::mkdir(path.c_str(), 0700);
                            return std::string();
                        },
                        S_IFDIR},
        RefusedPathCase{"socket",
                        [](const std::string& path) {
                            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                            sockaddr_un address{};
                            address.sun_family = AF_UNIX;
                            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                            EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                            ::close(fd);
                            return std::string();
                        },
                        S_IFSOCK},
        RefusedPathCase{"device",
                        [](const std::string& path) {
                            EXPECT_EQ(::symlink("/dev/zero", path.c_str()), 0);
                            return std::string();
                        },
                        S_IFCHR},
        RefusedPathCase{"too_large", tooLargeFile, S_IFREG}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A FIFO would block a plain open() until a writer comes, and a read until it leaves. The load
// runs on a helper thread; should it block, the test plays the writer (opens and closes the
// other end) so the thread comes back and the test fails instead of hanging.
TEST(UserDefaultsFifoTest, NeverBlocksOnAFifo) {
    TemporaryDirectory directory;
    const std::string path = directory.file("settings.json");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    setDiagnosticHandler([](const std::string&) {});

    auto defaults = std::make_shared<UserDefaults>(std::make_shared<JsonFileUserDefaultsStore>(path));
    auto done = std::async(std::launch::async, [defaults] {
        bool empty = defaults->objectForKey("a").isNull();
        bool stored = defaults->set("b", 2);
        return empty && stored && defaults->integerForKey("b") == 2;
    });
    bool blocked = false;
    while (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        blocked = true;
        int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_FALSE(blocked) << "the settings store waited on a FIFO";
    EXPECT_TRUE(done.get());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    setDiagnosticHandler({});
}

} // namespace
} // namespace platform
