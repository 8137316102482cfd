// The registry of running instances when its disk misbehaves under running instances: a lock held
// by a stopped instance, a folder removed or emptied, a folder whose file system fills. Each must
// leave a later launch able to count the instances that run.
#include "platform/appkit/ProcessRegistry.h"

#include "RegistryTestChild.h"
#include "TestBundle.h"
#include "platform/appkit/ProcessStatus.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

std::string makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-registry-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

class RegistryDiskStateTest : public ::testing::Test {
protected:
    ~RegistryDiskStateTest() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    std::string base = makeFolder();
    std::string folder = base + "/processes";
    TestBundle bundle{"Pair", TestBundle::uniqueIdentifier("registry.disk")};
};

// An instance stopped inside its launch turn (SIGSTOP, a debugger) holds the folder's lock for as
// long as it is stopped: a later launch waits no longer than the limit, then goes on without it.
TEST_F(RegistryDiskStateTest, ATurnHeldByAStoppedInstanceEndsAtTheLimit) {
    ProcessRegistry registry(folder);
    ASSERT_TRUE(registry.readable());  // makes the folder
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ProcessRegistry::Turn turn(folder, 1s);
        const char byte = turn.held() ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 1);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(holder), &info, WSTOPPED | WNOWAIT), 0);

    const auto started = std::chrono::steady_clock::now();
    const auto turn = registry.takeTurn(300ms);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(turn.held());
    EXPECT_TRUE(turn.timedOut());
    EXPECT_GE(waited, 300ms);

    ::kill(holder, SIGKILL);
    while (::waitpid(holder, nullptr, 0) < 0 && errno == EINTR) {}
    // The lock goes with its holder.
    const auto next = registry.takeTurn(30s);
    EXPECT_TRUE(next.held());
    EXPECT_FALSE(next.timedOut());
}

// The join waits for a stopped holder too: a launch takes its turn with what is left of the same
// limit, so it waits once, not once to join and again to count.
TEST_F(RegistryDiskStateTest, AJoinThatWaitedForAStoppedHolderLeavesNoWaitForTheTurn) {
    Child instance(bundle.executable());
    ASSERT_TRUE(instance.pid());
    // The registry of that instance, as the instance itself keeps it.
    ProcessRegistry registry(folder, false, instance.pid());
    ASSERT_TRUE(registry.readable());
    const int lock = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    ASSERT_TRUE(registry.add(instance.pid()));  // joins without its turn
    EXPECT_GE(registry.ownJoinWait(), ProcessRegistry::turnLimit);
    const auto rest = std::max(ProcessRegistry::turnLimit - registry.ownJoinWait(), std::chrono::milliseconds(0));
    EXPECT_EQ(rest, std::chrono::milliseconds(0));
    const auto turn = registry.takeTurn(rest);
    EXPECT_FALSE(turn.held());
    EXPECT_TRUE(turn.timedOut());

    // Nor does the observer it launches next wait the limit again to be entered.
    Child observer(bundle.executable());
    ASSERT_TRUE(observer.pid());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(registry.add(observer.pid()));
    EXPECT_LT(std::chrono::steady_clock::now() - before, ProcessRegistry::turnLimit);
    ::close(lock);
}

struct Loss {
    const char* name;
    std::function<void(const std::string& folder)> happen;
};

void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.name; }

class RegistryFolderLossTest : public RegistryDiskStateTest, public ::testing::WithParamInterface<Loss> {};

// A running main instance's registry (here: one that keeps a sleeper's entry as its own) whose
// folder is removed or emptied writes the entry again, role and all, at its next look, so a launch
// by hand counts it instead of finding an empty folder.
TEST_P(RegistryFolderLossTest, TheRunningInstanceWritesItsEntryAgain) {
    Child main(bundle.executable());
    ASSERT_GT(main.pid(), 0);
    ProcessRegistry own(folder, false, main.pid());
    const auto joined = own.add(main.pid());
    ASSERT_TRUE(joined);
    ASSERT_TRUE(own.record(*joined, InstanceRole::main, 0));

    GetParam().happen(folder);
    ProcessRegistry launch(folder);
    ASSERT_THAT(launch.members(bundle.identifier()), IsEmpty()) << "the loss must be seen first";

    EXPECT_THAT(pidsOf(own.members(bundle.identifier())), ElementsAre(main.pid()));
    const auto found = launch.member(main.pid());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->role, InstanceRole::main);
    EXPECT_EQ(found->observer, 0);
    EXPECT_EQ(found->process.launchOrder, joined->launchOrder);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, RegistryFolderLossTest,
    ::testing::Values(Loss{"Removed", [](const std::string& folder) { fs::remove_all(folder); }},
                      Loss{"RemovedAndMadeAgainEmpty",
                           [](const std::string& folder) {
                               fs::remove_all(folder);
                               fs::create_directory(folder);
                               fs::permissions(folder, fs::perms::owner_all);
                           }},
                      Loss{"EntriesDeleted",
                           [](const std::string& folder) {
                               for (const auto& file : fs::directory_iterator(folder))
                                   if (file.path().filename().string().front() != '.') fs::remove(file.path());
                           }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Runs `body` in a child with a private mount namespace in which `mountPoint` is a tmpfs of
// `bytes`; its exit status, 77 when no such namespace can be had here.
int inPrivateTmpfs(const std::string& mountPoint, std::size_t bytes, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return 77;
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
        const auto writeTo = [](const char* path, const std::string& text) {
            std::ofstream out(path);
            out << text;
            out.flush();
            return out.good();
        };
        // The same user inside as outside: the registry's ownership checks see what they would.
        if (!writeTo("/proc/self/setgroups", "deny") ||
            !writeTo("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !writeTo("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            ::_exit(77);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(77);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The file system under a running pair fills up: a later launch can no longer use the folder and
// chooses another place, yet still reads the pair (with their roles) where they are.
TEST_F(RegistryDiskStateTest, AFolderWhoseDiskFillsStillShowsThePairToALaterLaunch) {
    const std::string disk = base + "/disk";
    fs::create_directory(disk);
    const std::string fallback = base + "/fallback";
    const int status = inPrivateTmpfs(disk, 64 * 1024, [&]() -> int {
        int failures = 0;
        const auto check = [&](bool ok, const std::string& what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what.c_str());
                ++failures;
            }
        };
        const std::string pairFolder = disk + "/processes";
        Child main(bundle.executable()), observer(bundle.executable());
        ProcessRegistry registry(pairFolder);
        const auto mainEntry = registry.add(main.pid());
        const auto observerEntry = registry.add(observer.pid());
        if (!mainEntry || !observerEntry) return 2;
        check(registry.record(*mainEntry, InstanceRole::main, observer.pid()), "record main");
        check(registry.record(*observerEntry, InstanceRole::observer, std::nullopt), "record observer");

        {
            // Filled to the last block.
            std::ofstream filler(disk + "/filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size())) filler.flush();
        }
        std::vector<std::string> refused;
        const auto chosen = ProcessRegistry::firstUsableFolder({pairFolder, fallback}, &refused);
        check(chosen == fallback, "the full folder is passed over");
        check(refused.size() == 1 && refused[0].find("No space left on device") != std::string::npos,
              "why: " + (refused.empty() ? std::string() : refused[0]));

        // A look at the place it no longer chooses still finds both, roles and all.
        ProcessRegistry old(pairFolder, true);
        const auto members = old.members(bundle.identifier());
        check(pidsOf(members) == std::vector<pid_t>{std::min(main.pid(), observer.pid()), std::max(main.pid(), observer.pid())},
              "both are found");
        for (const auto& member : members)
            check(member.role == (member.process.pid == main.pid() ? InstanceRole::main : InstanceRole::observer),
                  "roles");
        check(old.readable(), "readable");
        check(!old.takeTurn().held(), "a read-only look takes no turn");
        // The running instances' writes fail as values.
        check(!registry.record(*mainEntry, InstanceRole::main, std::nullopt), "a write on a full disk fails");
        check(registry.member(main.pid()).has_value(), "a full disk does not hide the instances");
        return failures == 0 ? 0 : 1;
    });
    if (status == 77) GTEST_SKIP() << "no private mount namespace with a tmpfs can be made here";
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace platform::testing
