// The two texts the registry of our processes reads from outside: a process's status line and
// a registry entry.
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RegistryEntry.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform::testing {
namespace {

// Fields 3 to 21 of a status line, then the start time.
const std::string middle = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";

// Each case pairs one status line with the start time its parse must give, or none where the line
// must be refused. The state defaults to 'S', the letter that `middle` puts in field 3.
struct StatusLineCase {
    std::string name;
    std::string line;
    std::optional<std::uint64_t> startTime;
    std::optional<char> state = 'S';
};

class StatusLineTest : public ::testing::TestWithParam<StatusLineCase> {};

// The state is checked only where a start time is expected, so refused lines make no claim about
// their state.
TEST_P(StatusLineTest, GivesTheStartTimeAndStateOrNone) {
    EXPECT_EQ(parseProcessStartTime(GetParam().line), GetParam().startTime);
    if (GetParam().startTime) {
        EXPECT_EQ(parseProcessState(GetParam().line), GetParam().state);
    }
}

// In "Plain", field 22 of "42 (sleep)" + middle + "98765" is 98765. The name cases show that
// fields are counted from the last ')'. In "NameThatLooksLikeFields", counting from the first ')'
// would land on "99)" instead of 5. A newline before field 22 refuses the line, but a missing
// final newline does not. Values beyond 18446744073709551615, signed values and values with
// trailing letters are refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTest,
    ::testing::Values(
        StatusLineCase{"Plain", "42 (sleep)" + middle + "98765 0 0\n", 98765},
        // Ended, not reaped yet: the start time stays.
        StatusLineCase{"Zombie", "42 (sleep) Z" + middle.substr(2) + "98765 0 0\n", 98765, 'Z'},
        StatusLineCase{"Dead", "42 (sleep) X" + middle.substr(2) + "98765 0 0\n", 98765, 'X'},
        StatusLineCase{"LastField", "42 (sleep)" + middle + "98765", 98765},
        StatusLineCase{"NameWithBlanksAndParentheses", "42 (a) b (c) d)" + middle + "7 0\n", 7},
        StatusLineCase{"NameThatLooksLikeFields", "42 (x) Z 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99)" + middle + "5\n", 5},
        StatusLineCase{"LargestValue", "1 (a)" + middle + "18446744073709551615\n", 18446744073709551615ull},
        StatusLineCase{"Overflow", "1 (a)" + middle + "18446744073709551616\n", std::nullopt},
        StatusLineCase{"Negative", "1 (a)" + middle + "-5\n", std::nullopt},
        StatusLineCase{"NotANumber", "1 (a)" + middle + "12x\n", std::nullopt},
        StatusLineCase{"TooShort", "1 (a) S 1 2 3\n", std::nullopt},
        StatusLineCase{"EndsBeforeTheField", "1 (a)" + middle + "\n5\n", std::nullopt},
        StatusLineCase{"NoName", "1 a" + middle + "5\n", std::nullopt},
        StatusLineCase{"Empty", "", std::nullopt}),
    [](const auto& testCase) { return testCase.param.name; });

// The status read for this process must show the effective user as owner and a nonzero start time,
// and it must agree with processStartTime. Identifiers 0, -1 and 2147483647, the largest 32-bit
// signed value, must each give nothing.
TEST(ProcessStatusTest, ReadsThisProcessAndNothingForIdentifiersThatNameNone) {
    const auto own = readProcessStatus(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->owner, ::geteuid());
    EXPECT_GT(own->startTime, 0u);
    EXPECT_EQ(processStartTime(::getpid()), own->startTime);
    for (pid_t pid : {0, -1, 2147483647}) EXPECT_FALSE(readProcessStatus(pid)) << pid;
}

// Each case pairs an entry text with whether RegistryEntry::parse must accept it.
struct EntryCase {
    std::string name;
    std::string text;
    bool valid;
};

class RegistryEntryParseTest : public ::testing::TestWithParam<EntryCase> {};

// Only acceptance is compared here. The field values read back are checked by
// ReadsBackWhatItWrites.
TEST_P(RegistryEntryParseTest, AcceptsOnlyWholeEntries) {
    EXPECT_EQ(RegistryEntry::parse(GetParam().text).has_value(), GetParam().valid);
}

// Together the cases set these rules. The keys pid, start, order, identifier and path appear
// exactly once each, in any order. Every line ends in a bare newline, and the value runs to the
// line's end, so "path=/a=b/X.app" keeps its second '='. The pid must lie in 1 to 2147483647, the
// identifier must not be empty, and the path must be absolute. Control characters, unknown keys
// and a 9000-character path are refused. The role may be main, observer or quitting. An observer
// pid is allowed only with role=main, and observerStart only with an observer.
INSTANTIATE_TEST_SUITE_P(
    Entries, RegistryEntryParseTest,
    ::testing::Values(
        EntryCase{"Whole", "pid=12\nstart=34\norder=5\nidentifier=com.velmora.x\npath=/a b/X.app\n", true},
        EntryCase{"AnyOrder", "path=/X.app\nidentifier=x\norder=0\nstart=0\npid=1\n", true},
        EntryCase{"PathWithEquals", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/a=b/X.app\n", true},
        EntryCase{"MissingOrder", "pid=1\nstart=2\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"OrderNotANumber", "pid=1\nstart=2\norder=\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"MissingPath", "pid=1\nstart=2\norder=3\nidentifier=x\n", false},
        EntryCase{"NoLastNewline", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app", false},
        EntryCase{"RepeatedKey", "pid=1\npid=2\nstart=2\norder=3\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"UnknownKey", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nuser=0\n", false},
        EntryCase{"PidZero", "pid=0\nstart=2\norder=3\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"PidNegative", "pid=-1\nstart=2\norder=3\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"PidBeyondRange", "pid=2147483648\nstart=2\norder=3\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"StartNotANumber", "pid=1\nstart=2a\norder=3\nidentifier=x\npath=/X.app\n", false},
        EntryCase{"EmptyIdentifier", "pid=1\nstart=2\norder=3\nidentifier=\npath=/X.app\n", false},
        EntryCase{"RelativePath", "pid=1\nstart=2\norder=3\nidentifier=x\npath=X.app\n", false},
        EntryCase{"ControlCharacter", "pid=1\nstart=2\norder=3\nidentifier=x\ty\npath=/X.app\n", false},
        EntryCase{"CarriageReturn", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\r\n", false},
        EntryCase{"LineWithoutKey", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nnoise\n", false},
        EntryCase{"TooLong", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/" + std::string(9000, 'a') + "\n", false},
        EntryCase{"MainWithObserver", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nobserver=77\n", true},
        EntryCase{"MainWhoseObserverIsBeingLaunched", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nobserver=0\nrole=main\n", true},
        EntryCase{"Observer", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=observer\n", true},
        EntryCase{"Quitting", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=quitting\n", true},
        EntryCase{"UnknownRole", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=boss\n", false},
        EntryCase{"EmptyRole", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=\n", false},
        EntryCase{"RepeatedRole", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nrole=main\n", false},
        EntryCase{"ObserverOfAnObserver", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=observer\nobserver=5\n", false},
        EntryCase{"ObserverWithoutRole", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nobserver=5\n", false},
        EntryCase{"ObserverNotANumber", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nobserver=-5\n", false},
        EntryCase{"ObserverBeyondRange", "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nobserver=2147483648\n", false},
        EntryCase{"ObserverWithItsStartTime",
                  "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nobserver=77\nobserverStart=88\n", true},
        EntryCase{"ObserverStartTimeWithoutObserver",
                  "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nobserverStart=88\n", false},
        EntryCase{"ObserverStartTimeNotANumber",
                  "pid=1\nstart=2\norder=3\nidentifier=x\npath=/X.app\nrole=main\nobserver=77\nobserverStart=x\n", false},
        EntryCase{"Empty", "", false}),
    [](const auto& testCase) { return testCase.param.name; });

// An entry written with text() and parsed back must keep every field. Without a role set, it reads
// back as undecided with no observer.
TEST(RegistryEntryTest, ReadsBackWhatItWrites) {
    const RegistryEntry entry{4242, 123456789, 17, "com.velmora.app", "/home/a b/Velmora.app"};
    const auto read = RegistryEntry::parse(entry.text());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pid, entry.pid);
    EXPECT_EQ(read->startTime, entry.startTime);
    EXPECT_EQ(read->launchOrder, entry.launchOrder);
    EXPECT_EQ(read->bundleIdentifier, entry.bundleIdentifier);
    EXPECT_EQ(read->bundlePath, entry.bundlePath);
    EXPECT_EQ(read->role, InstanceRole::undecided);
    EXPECT_EQ(read->observer, std::nullopt);
    // The file name is the pid and the start time joined by '-'.
    EXPECT_EQ(entry.fileName(), "4242-123456789");

    // One role with its optional observer pid and observer start time, written into a copy of the
    // entry.
    struct Role {
        InstanceRole role;
        std::optional<pid_t> observer;
        std::optional<std::uint64_t> observerStartTime;
    };
    // Six combinations are tried. They are a main whose observer is 0, as while it is still being
    // launched; a main with an observer, with and without that observer's start time; a main with
    // no observer; an observer; and a quitting instance.
    for (const auto& [role, observer, observerStartTime] : std::vector<Role>{
             {InstanceRole::main, 0, std::nullopt}, {InstanceRole::main, 99, std::nullopt}, {InstanceRole::main, 99, 4321},
             {InstanceRole::main, std::nullopt, std::nullopt}, {InstanceRole::observer, std::nullopt, std::nullopt},
             {InstanceRole::quitting, std::nullopt, std::nullopt}}) {
        // The copy keeps pid, start time, order, identifier and path, so only the role fields
        // differ between rounds.
        auto withRole = entry;
        withRole.role = role;
        withRole.observer = observer;
        withRole.observerStartTime = observerStartTime;
        const auto back = RegistryEntry::parse(withRole.text());
        ASSERT_TRUE(back) << withRole.text();
        EXPECT_EQ(back->role, role);
        EXPECT_EQ(back->observer, observer);
        EXPECT_EQ(back->observerStartTime, observerStartTime);
        // Setting a role must not disturb the launch order written before it.
        EXPECT_EQ(back->launchOrder, entry.launchOrder);
    }
    // Only a name of the form pid-start is an entry name. The refused names cover a leading dot, a
    // missing number on either side, a non-digit pid, a suffix and the empty name.
    EXPECT_TRUE(RegistryEntry::isEntryName(entry.fileName()));
    for (const char* name : {".4242-1.abcdef", "4242-", "-1", "4242", "x-1", "1-1.tmp", ""})
        EXPECT_FALSE(RegistryEntry::isEntryName(name)) << name;
}

} // namespace
} // namespace platform::testing
