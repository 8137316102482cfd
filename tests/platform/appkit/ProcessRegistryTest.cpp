#include "platform/appkit/ProcessRegistry.h"

#include "RegistryTestChild.h"
#include "TestBundle.h"
#include "platform/appkit/ProcessHandle.h"
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RegistryEntry.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProcessRegistryTest : public ::testing::Test {
protected:
    static std::string makeFolder() {
        std::string pattern = (fs::temp_directory_path() / "velmora-registry-XXXXXX").string();
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ProcessRegistryTest() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    bool hasEntry(pid_t pid) const {
        for (const auto& file : fs::directory_iterator(folder))
            if (file.path().filename().string().rfind(std::to_string(pid) + "-", 0) == 0) return true;
        return false;
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(folder + "/" + name) << text; }
    static RegistryEntry entryFor(pid_t pid, const TestBundle& bundle) {
        return {pid, processStartTime(pid).value_or(0), 1, bundle.identifier(), bundle.path()};
    }

    std::string folder = makeFolder();
    ProcessRegistry registry{folder};
    TestBundle mine{"Mine", TestBundle::uniqueIdentifier("registry.mine")};
    TestBundle theirs{"Theirs", TestBundle::uniqueIdentifier("registry.theirs")};
};

TEST_F(ProcessRegistryTest, FindsTheInstancesOfABundleAndNoOthers) {
    Child first(mine.executable()), second(mine.executable()), other(theirs.executable()), plain("/bin/sleep");
    ASSERT_TRUE(first.pid() && second.pid() && other.pid() && plain.pid());
    EXPECT_THAT(registry.members(mine.identifier()), IsEmpty());  // read before anyone joined

    for (const auto* child : {&second, &first, &other}) ASSERT_TRUE(registry.add(child->pid()));
    EXPECT_FALSE(registry.add(plain.pid()));  // not in a bundle
    EXPECT_FALSE(registry.add(0));
    EXPECT_FALSE(registry.add(-1));

    const auto found = registry.members(mine.identifier());
    EXPECT_THAT(pidsOf(found), ElementsAre(std::min(first.pid(), second.pid()), std::max(first.pid(), second.pid())));
    for (const auto& member : found) {
        EXPECT_EQ(member.process.bundleIdentifier, mine.identifier());
        EXPECT_EQ(member.process.bundlePath, fs::canonical(mine.path()).string());
        EXPECT_EQ(member.process.startTime, processStartTime(member.process.pid));
        ASSERT_TRUE(member.handle);
        EXPECT_EQ(member.handle->pid(), member.process.pid);
    }
    EXPECT_THAT(pidsOf(registry.members(theirs.identifier())), ElementsAre(other.pid()));
    EXPECT_THAT(registry.members("com.velmora.test.nobody"), IsEmpty());
    ASSERT_TRUE(registry.member(other.pid()));
    EXPECT_EQ(registry.member(other.pid())->process.bundleIdentifier, theirs.identifier());
    EXPECT_FALSE(registry.member(plain.pid()));

    // Another registry over the same folder (another process) sees the same.
    ProcessRegistry reader(folder);
    EXPECT_EQ(pidsOf(reader.members(mine.identifier())), pidsOf(found));
}

struct EndCase {
    std::string name;
    bool reaped;
};

class ProcessRegistryEndTest : public ProcessRegistryTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProcessRegistryEndTest, ForgetsAKilledInstanceAndRemovesItsEntry) {
    Child staying(mine.executable()), killed(mine.executable());
    ASSERT_TRUE(registry.add(staying.pid()) && registry.add(killed.pid()));
    ASSERT_EQ(registry.members(mine.identifier()).size(), 2u);
    const pid_t pid = killed.pid();

    if (GetParam().reaped) killed.end();
    else killed.killLeavingZombie();
    EXPECT_THAT(pidsOf(registry.members(mine.identifier())), ElementsAre(staying.pid()));
    EXPECT_FALSE(registry.member(pid));
    EXPECT_FALSE(hasEntry(pid));
    EXPECT_TRUE(hasEntry(staying.pid()));
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessRegistryEndTest,
                         ::testing::Values(EndCase{"Reaped", true}, EndCase{"NotYetReaped", false}),
                         [](const auto& testCase) { return testCase.param.name; });

// A process is the one named only by its identifier together with its start time, and runs only
// until it ends: killed and not reaped yet (a zombie), it keeps both but has no executable left and
// runs no more. The same holds for the check of a status line, of a launcher named that way, and of
// an entry read for the first time.
struct Identity {
    std::string name;
    // Gives the identifier and start time to look for, ending the child as the case needs.
    std::function<std::pair<pid_t, std::uint64_t>(Child& child)> named;
    bool runs;
};

void PrintTo(const Identity& identity, std::ostream* out) { *out << identity.name; }

class ProcessIdentityTest : public ProcessRegistryTest, public ::testing::WithParamInterface<Identity> {};

TEST_P(ProcessIdentityTest, RunsOnlyWhileAliveAndStartedThen) {
    Child child(mine.executable());
    ASSERT_TRUE(child.pid());
    const auto [pid, startTime] = GetParam().named(child);
    EXPECT_EQ(processRuns(pid, startTime), GetParam().runs);
    EXPECT_EQ(ProcessRegistry::identify(pid, startTime, mine.identifier(), mine.path()).has_value(), GetParam().runs);
    if (pid <= 0) return;
    const RegistryEntry entry{pid, startTime, 1, mine.identifier(), fs::canonical(mine.path()).string()};
    write(entry.fileName(), entry.text());
    EXPECT_EQ(registry.member(pid).has_value(), GetParam().runs);
    // The entry of a process that is gone is dropped by the first reader.
    EXPECT_EQ(hasEntry(pid), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Identities, ProcessIdentityTest,
    ::testing::Values(
        Identity{"Running", [](Child& child) { return std::pair(child.pid(), *processStartTime(child.pid())); }, true},
        Identity{"AnotherStartTime", [](Child& child) { return std::pair(child.pid(), *processStartTime(child.pid()) + 1); },
                 false},
        Identity{"EndedNotReaped",
                 [](Child& child) {
                     const auto named = std::pair(child.pid(), *processStartTime(child.pid()));
                     child.killLeavingZombie();
                     return named;
                 },
                 false},
        Identity{"EndedAndReaped",
                 [](Child& child) {
                     const auto named = std::pair(child.pid(), *processStartTime(child.pid()));
                     child.end();
                     return named;
                 },
                 false},
        Identity{"NoIdentifier", [](Child& child) { return std::pair(pid_t{0}, *processStartTime(child.pid())); }, false}),
    [](const auto& testCase) { return testCase.param.name; });

// An entry in the private folder names its process by identifier and start time: that process is
// the instance whatever its executable link reads now, the old path " (deleted)" after an upgrade
// renamed a new file over it, or another program (a tool such as valgrind runs the instance and
// the instance entered itself). A start time that differs, a process that ended and waits to be
// reaped, or one that runs another application's executable now, is never taken for it. The look through /proc, which has no entry to go by, reads a
// replaced executable by the path it was launched from and takes nothing outside the bundle.
struct EntryCheck {
    std::string name;
    enum class Runs { mine, plain, theirs } runs;
    bool replaced;            // the bundle's executable is renamed over while the process runs
    int startTimeOffset;      // added to the start time the entry names
    bool zombie;              // ended, not reaped
    bool member;              // the entry is taken
    bool foundThroughProc;    // inspect() takes the process as one of the bundle
};

void PrintTo(const EntryCheck& check, std::ostream* out) { *out << check.name; }

class ProcessRegistryEntryCheckTest : public ProcessRegistryTest, public ::testing::WithParamInterface<EntryCheck> {};

TEST_P(ProcessRegistryEntryCheckTest, TakesTheProcessNamedByItsStartTimeWhateverItsExecutableLinkReads) {
    const auto& check = GetParam();
    const std::string program = check.runs == EntryCheck::Runs::mine    ? mine.executable()
                                : check.runs == EntryCheck::Runs::theirs ? theirs.executable()
                                                                         : std::string("/bin/sleep");
    Child child(program);
    ASSERT_GT(child.pid(), 0);
    const pid_t pid = child.pid();
    const std::string launchedFrom = fs::canonical(program).string();
    if (check.replaced) {
        mine.replaceExecutable();
        ASSERT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string(), launchedFrom + " (deleted)");
        EXPECT_EQ(executableOf(pid), launchedFrom);
    }
    auto entry = entryFor(pid, mine);
    entry.bundlePath = fs::canonical(mine.path()).string();
    entry.startTime += static_cast<std::uint64_t>(check.startTimeOffset);
    entry.role = InstanceRole::main;
    write(entry.fileName(), entry.text());
    if (check.zombie) child.killLeavingZombie();

    const auto member = registry.member(pid);
    EXPECT_EQ(member.has_value(), check.member);
    if (member) {
        EXPECT_EQ(member->process.bundlePath, entry.bundlePath);
        EXPECT_EQ(member->role, InstanceRole::main);
    }
    EXPECT_EQ(pidsOf(registry.members(mine.identifier())), check.member ? std::vector<pid_t>{pid} : std::vector<pid_t>{});
    // An entry not taken names a process that is gone or another one: the reader drops it.
    EXPECT_EQ(hasEntry(pid), check.member);

    const auto found = ProcessRegistry::inspect(pid, mine.identifier());
    EXPECT_EQ(found.has_value(), check.foundThroughProc);
    if (found) {
        EXPECT_EQ(found->process.bundlePath, entry.bundlePath);
    }
}

using Runs = EntryCheck::Runs;
INSTANTIATE_TEST_SUITE_P(
    Links, ProcessRegistryEntryCheckTest,
    ::testing::Values(EntryCheck{"OwnExecutable", Runs::mine, false, 0, false, true, true},
                      EntryCheck{"ReplacedExecutable", Runs::mine, true, 0, false, true, true},
                      EntryCheck{"ReplacedExecutableAnotherStartTime", Runs::mine, true, 1, false, false, true},
                      EntryCheck{"ReplacedExecutableEndedNotReaped", Runs::mine, true, 0, true, false, false},
                      EntryCheck{"UnrelatedExecutable", Runs::plain, false, 0, false, true, false},
                      EntryCheck{"UnrelatedExecutableAnotherStartTime", Runs::plain, false, 1, false, false, false},
                      EntryCheck{"UnrelatedExecutableEndedNotReaped", Runs::plain, false, 0, true, false, false},
                      EntryCheck{"AnotherBundlesExecutable", Runs::theirs, false, 0, false, false, false}),
    [](const auto& testCase) { return testCase.param.name; });

// A process whose executable was replaced before it joined still joins, under the bundle it was
// launched from.
TEST_F(ProcessRegistryTest, AProcessWhoseExecutableWasReplacedJoinsUnderItsBundle) {
    Child child(mine.executable());
    ASSERT_GT(child.pid(), 0);
    mine.replaceExecutable();
    const auto joined = registry.add(child.pid());
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->bundlePath, fs::canonical(mine.path()).string());
    EXPECT_EQ(joined->bundleIdentifier, mine.identifier());
    EXPECT_THAT(pidsOf(registry.members(mine.identifier())), ElementsAre(child.pid()));
}

// A file really named "... (deleted)" is read by its name.
TEST_F(ProcessRegistryTest, AnExecutableNamedLikeARemovedOneIsReadByItsName) {
    const std::string named = mine.path() + "/Contents/MacOS/sleeper (deleted)";
    fs::copy_file("/bin/sleep", named);
    Child child(named);
    ASSERT_GT(child.pid(), 0);
    EXPECT_EQ(executableOf(child.pid()), fs::canonical(named).string());
}

TEST_F(ProcessRegistryTest, RemovedEntryIsNoLongerListed) {
    Child child(mine.executable());
    const auto entry = registry.add(child.pid());
    ASSERT_TRUE(entry);
    ASSERT_EQ(registry.members(mine.identifier()).size(), 1u);
    registry.remove(*entry);
    EXPECT_THAT(registry.members(mine.identifier()), IsEmpty());
}

TEST_F(ProcessRegistryTest, RefusesForgedEntries) {
    Child instance(mine.executable()), other(theirs.executable()), gone(mine.executable());
    ASSERT_TRUE(instance.pid() && other.pid() && gone.pid());
    const auto goneEntry = entryFor(gone.pid(), mine);
    gone.end();

    struct Forged {
        std::string what;
        RegistryEntry entry;
        bool removed;  // the process it names is gone or runs another application: the entry is dropped
    };
    auto laterStart = entryFor(instance.pid(), mine);
    ++laterStart.startTime;
    auto otherPath = entryFor(other.pid(), theirs);  // their process and path under our identifier
    otherPath.bundleIdentifier = mine.identifier();
    auto ourPathTheirIdentifier = entryFor(instance.pid(), mine);
    ourPathTheirIdentifier.bundleIdentifier = theirs.identifier();
    const std::vector<Forged> forged = {
        {"another process's start time", laterStart, true},
        {"another bundle's process and path under our identifier", otherPath, true},
        {"an ended process", goneEntry, true},
    };
    for (const auto& item : forged) write(item.entry.fileName(), item.entry.text());
    write(ourPathTheirIdentifier.fileName(), ourPathTheirIdentifier.text());
    // Names and contents that do not agree, or are no entry at all.
    write("1-1", entryFor(instance.pid(), mine).text());
    write("2-2", "pid=2\nstart=2\n");
    ::mkfifo((folder + "/3-3").c_str(), 0600);
    fs::create_symlink(folder + "/1-1", folder + "/4-4");

    EXPECT_THAT(registry.members(mine.identifier()), IsEmpty());
    EXPECT_THAT(registry.members(theirs.identifier()), IsEmpty());
    EXPECT_FALSE(registry.member(instance.pid()));
    EXPECT_FALSE(registry.member(other.pid()));
    for (const auto& item : forged) EXPECT_EQ(fs::exists(folder + "/" + item.entry.fileName()), !item.removed) << item.what;

    // The real entry of that instance is still accepted.
    ASSERT_TRUE(registry.add(instance.pid()));
    EXPECT_THAT(pidsOf(registry.members(mine.identifier())), ElementsAre(instance.pid()));
}

TEST_F(ProcessRegistryTest, RefusesAnInstanceOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can start a process as another user";
    // The other user must reach the bundle's executable.
    for (fs::path dir = mine.path(); dir != dir.root_path() && dir != fs::temp_directory_path(); dir = dir.parent_path())
        fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const uid_t nobody = 65534;
    Child foreign(mine.executable(), nobody);
    ASSERT_GT(foreign.pid(), 0);
    ASSERT_TRUE(readProcessStatus(foreign.pid()));
    ASSERT_EQ(readProcessStatus(foreign.pid())->owner, nobody);
    ASSERT_EQ(executableOf(foreign.pid()), fs::canonical(mine.executable()).string());

    EXPECT_FALSE(registry.add(foreign.pid()));
    const auto forged = entryFor(foreign.pid(), mine);
    write(forged.fileName(), forged.text());
    EXPECT_THAT(registry.members(mine.identifier()), IsEmpty());
    EXPECT_FALSE(registry.member(foreign.pid()));
}

TEST_F(ProcessRegistryTest, AnEntryWrittenAfterALookupIsSeenAtTheNextOne) {
    Child first(mine.executable()), second(mine.executable());
    ASSERT_TRUE(registry.add(first.pid()));
    ProcessRegistry reader(folder);
    ASSERT_THAT(pidsOf(reader.members(mine.identifier())), ElementsAre(first.pid()));
    ASSERT_TRUE(registry.add(second.pid()));
    EXPECT_EQ(reader.members(mine.identifier()).size(), 2u);
    // The folder removed and made again: read from scratch.
    fs::remove_all(folder);
    EXPECT_THAT(reader.members(mine.identifier()), IsEmpty());
    ASSERT_TRUE(registry.add(first.pid()));
    EXPECT_THAT(pidsOf(reader.members(mine.identifier())), ElementsAre(first.pid()));
}

TEST_F(ProcessRegistryTest, RecordsTheRoleEachInstanceTook) {
    Child first(mine.executable()), second(mine.executable());
    const auto main = registry.add(first.pid());
    const auto observer = registry.add(second.pid());
    ASSERT_TRUE(main && observer);
    ASSERT_EQ(registry.member(first.pid())->role, InstanceRole::undecided);

    ASSERT_TRUE(registry.record(*main, InstanceRole::main, 0));
    ASSERT_TRUE(registry.record(*observer, InstanceRole::observer, 123));  // only a main instance keeps one
    ProcessRegistry reader(folder);
    for (auto* view : {&registry, &reader}) {
        const auto found = view->member(first.pid());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->role, InstanceRole::main);
        EXPECT_EQ(found->observer, 0);
        EXPECT_EQ(found->process.launchOrder, main->launchOrder);
        EXPECT_EQ(view->member(second.pid())->role, InstanceRole::observer);
        EXPECT_EQ(view->member(second.pid())->observer, std::nullopt);
    }
    // The main instance names its observer once it runs: a later look sees the change.
    ASSERT_TRUE(registry.record(*main, InstanceRole::main, second.pid()));
    EXPECT_EQ(reader.member(first.pid())->observer, second.pid());
    ASSERT_TRUE(registry.record(*main, InstanceRole::main, std::nullopt));
    EXPECT_EQ(reader.member(first.pid())->observer, std::nullopt);
    // Joining again keeps the role.
    ASSERT_TRUE(registry.add(second.pid()));
    EXPECT_EQ(reader.member(second.pid())->role, InstanceRole::observer);
}

TEST_F(ProcessRegistryTest, AFolderThatCannotBeListedKeepsTheInstancesSeen) {
    Child staying(mine.executable()), ending(mine.executable());
    ASSERT_TRUE(registry.add(staying.pid()) && registry.add(ending.pid()));
    ASSERT_EQ(registry.members(mine.identifier()).size(), 2u);
    ASSERT_TRUE(registry.readable());

    // The folder moved away and a plain file in its place: "cannot read" is not "nobody runs".
    fs::rename(folder, folder + ".moved");
    std::ofstream(folder) << "not a folder";
    EXPECT_EQ(registry.members(mine.identifier()).size(), 2u);
    EXPECT_FALSE(registry.readable());
    // Ended processes still drop out.
    ending.end();
    EXPECT_THAT(pidsOf(registry.members(mine.identifier())), ElementsAre(staying.pid()));
    fs::remove(folder);
    fs::rename(folder + ".moved", folder);
}

TEST_F(ProcessRegistryTest, ATurnKeepsOtherProcessesOutUntilItEnds) {
    // Whether another process could take the folder's lock now: a child tries without waiting.
    const auto lockableElsewhere = [this] {
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open((folder + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    auto turn = registry.takeTurn();
    ASSERT_TRUE(turn.held());
    EXPECT_FALSE(lockableElsewhere());
    auto moved = std::move(turn);
    EXPECT_FALSE(lockableElsewhere());
    moved = ProcessRegistry::Turn();
    EXPECT_TRUE(lockableElsewhere());
    EXPECT_FALSE(ProcessRegistry(std::nullopt).takeTurn().held());
}

TEST_F(ProcessRegistryTest, WithoutAFolderItIsEmpty) {
    Child child(mine.executable());
    ProcessRegistry none(std::nullopt);
    EXPECT_FALSE(none.add(child.pid()));
    EXPECT_THAT(none.members(mine.identifier()), IsEmpty());
    EXPECT_FALSE(none.member(child.pid()));
}

class RegistryFolderTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        if (!runtime.empty()) fs::remove_all(runtime, ignored);
    }
    std::string makeRuntime(fs::perms perms) {
        std::string pattern = (fs::temp_directory_path() / "velmora-runtime-XXXXXX").string();
        runtime = ::mkdtemp(pattern.data()) ? pattern : std::string();
        fs::permissions(runtime, perms);
        return runtime;
    }
    std::string runtime;
};

TEST_F(RegistryFolderTest, UsesAPrivateRuntimeFolderElseOneOfItsOwnInTmp) {
    const std::string fallback = "/tmp/velmora-" + std::to_string(::geteuid()) + "/processes";
    ::setenv("XDG_RUNTIME_DIR", makeRuntime(fs::perms::owner_all).c_str(), 1);
    EXPECT_EQ(ProcessRegistry::defaultFolder(), runtime + "/velmora-processes");
    EXPECT_EQ(fs::status(runtime + "/velmora-processes").permissions(), fs::perms::owner_all);

    fs::permissions(runtime, fs::perms::all);  // anyone may write there: not a runtime folder
    EXPECT_EQ(ProcessRegistry::defaultFolder(), fallback);
    ::setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    EXPECT_EQ(ProcessRegistry::defaultFolder(), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(ProcessRegistry::defaultFolder(), fallback);
    EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all);
}

// Each place that cannot hold the registry is passed over, with why, for the next one that can:
// an unusable registry never leaves instances unable to see each other.
TEST_F(RegistryFolderTest, PassesOverPlacesThatCannotHoldTheRegistry) {
    const std::string base = makeRuntime(fs::perms::owner_all);
    std::ofstream(base + "/plain-file") << "not a folder";
    fs::create_directory(base + "/open-to-all");
    fs::permissions(base + "/open-to-all", fs::perms::all);
    fs::create_directory_symlink("/tmp", base + "/link");
    fs::create_directory(base + "/shared-parent");
    fs::permissions(base + "/shared-parent", fs::perms::all);
    // A link where the parent should be, even to a private folder of this user's: in /tmp another
    // user can plant one, and the folder behind it is theirs to swap.
    fs::create_directory(base + "/link-target");
    fs::create_directory_symlink(base + "/link-target", base + "/linked-parent");
    // A folder no one may write in, not even root (who ignores permission bits): procfs.
    std::string readOnly = base + "/read-only";
    if (::geteuid() == 0) {
        readOnly = "/proc/self/fd";
    } else {
        fs::create_directory(readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::vector<std::string> unusable = {
        base + "/plain-file",           // a plain file where the folder should be
        base + "/plain-file/processes", // ... or where its parent should be
        readOnly + "/processes",        // a read-only folder
        base + "/open-to-all",          // others may enter it
        base + "/link",                 // a link to a folder of someone else's
        base + "/shared-parent/processes",
        base + "/linked-parent/processes",
        "relative/processes",
    };
    std::vector<std::string> candidates = unusable;
    candidates.push_back(base + "/works");
    candidates.push_back(base + "/also-works");

    std::vector<std::string> refused;
    EXPECT_EQ(ProcessRegistry::firstUsableFolder(candidates, &refused), base + "/works");
    ASSERT_EQ(refused.size(), unusable.size()) << ::testing::PrintToString(refused);
    for (std::size_t i = 0; i < unusable.size(); ++i) {
        EXPECT_EQ(refused[i].rfind(unusable[i] + " (", 0), 0u) << refused[i];
        EXPECT_GT(refused[i].size(), unusable[i].size() + 3) << "no reason given: " << refused[i];
    }
    EXPECT_EQ(fs::status(base + "/works").permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(base + "/also-works"));
    // Nothing but its lock file is left behind by the check.
    std::vector<std::string> left;
    for (const auto& file : fs::directory_iterator(base + "/works")) left.push_back(file.path().filename().string());
    EXPECT_THAT(left, ElementsAre(".lock"));

    refused.clear();
    EXPECT_FALSE(ProcessRegistry::firstUsableFolder(unusable, &refused));
    EXPECT_EQ(refused.size(), unusable.size());
}

TEST_F(RegistryFolderTest, ARuntimeFolderThatCannotHoldTheRegistryFallsBackToTmp) {
    const std::string fallback = "/tmp/velmora-" + std::to_string(::geteuid()) + "/processes";
    ::setenv("XDG_RUNTIME_DIR", makeRuntime(fs::perms::owner_all).c_str(), 1);
    std::ofstream(runtime + "/velmora-processes") << "a plain file";
    EXPECT_EQ(ProcessRegistry::candidateFolders().front(), runtime + "/velmora-processes");
    EXPECT_EQ(ProcessRegistry::defaultFolder(), fallback);
    fs::remove(runtime + "/velmora-processes");
    fs::create_directory(runtime + "/velmora-processes");
    fs::permissions(runtime + "/velmora-processes", fs::perms::all);
    EXPECT_EQ(ProcessRegistry::defaultFolder(), fallback);
}

} // namespace
} // namespace platform::testing
