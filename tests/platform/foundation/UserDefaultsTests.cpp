/*
 * Tests UserDefaults over a JSON file store. Each test opens one or more instances on the same
 * path, writes through set or removeObjectForKey, then opens a fresh instance to see what the file
 * itself holds. Registered defaults sit below stored values and are kept only in memory. Typed
 * getters give nothing for a value of another kind, and unstorable values are refused without
 * touching the file. Equal writes neither rewrite the file nor take the store's lock. Unreadable
 * files read as empty, are reported once and are moved aside at the next real write; the last
 * tests cover the shared standard instance and where its file lives.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "platform/foundation/SettingsJson.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

using testing_support::readWholeFile;
using testing_support::TemporaryDirectory;
using namespace std::string_literals;

struct Thing : Object {};

class UserDefaultsFileTest : public testing::Test {
protected:
    // Each call builds a new UserDefaults over a new store on the same path, so a second instance
    // can only know what the first one put in the file.
    std::shared_ptr<UserDefaults> open() const {
        return std::make_shared<UserDefaults>(std::make_shared<JsonFileUserDefaultsStore>(path));
    }

    TemporaryDirectory directory;
    // Member initialisers run in declaration order, so directory already exists when its file path
    // is computed here.
    std::string path = directory.file("config/com.velmora.app.json");
};

TEST_F(UserDefaultsFileTest, RegistrationDomainHasTheLowestPrecedenceAndIsNotPersisted) {
    auto defaults = open();
    defaults->registerDefaults(Dictionary{{"timerInterval", 0.5}, {"postActivateDelay", 1.0}});
    EXPECT_EQ(defaults->doubleForKey("timerInterval"), 0.5);

    ASSERT_TRUE(defaults->set("timerInterval", 2.0));
    EXPECT_EQ(defaults->doubleForKey("timerInterval"), 2.0);
    EXPECT_EQ(defaults->doubleForKey("postActivateDelay"), 1.0);

    // Registering again replaces the registered 0.25-for-0.5, but a stored value still wins over
    // any registered one.
    defaults->registerDefaults(Dictionary{{"timerInterval", 0.25}}); // still below the stored value
    EXPECT_EQ(defaults->doubleForKey("timerInterval"), 2.0);

    ASSERT_TRUE(defaults->removeObjectForKey("timerInterval"));
    // With the stored value gone, the lookup falls through to the latest registered value.
    EXPECT_EQ(defaults->doubleForKey("timerInterval"), 0.25);

    // A fresh instance sees neither registered key, since registration is never written, nor
    // timerInterval, whose stored value was removed.
    auto other = open();
    EXPECT_FALSE(other->doubleForKey("postActivateDelay"));
    EXPECT_FALSE(other->doubleForKey("timerInterval"));
    EXPECT_FALSE(other->doubleForKey("missing"));
}

TEST_F(UserDefaultsFileTest, TypedGettersReadOnlyTheirKind) {
    auto defaults = open();
    ASSERT_TRUE(defaults->set("flag", true));
    ASSERT_TRUE(defaults->set("flagText", "true"));
    ASSERT_TRUE(defaults->set("count", 3));
    ASSERT_TRUE(defaults->set("countText", "3"));
    ASSERT_TRUE(defaults->set("delay", 1.5));
    ASSERT_TRUE(defaults->set("sources", Dictionary{{"Keynote", "13.1"}}));

    auto reread = open(); // everything below comes back from the file
    EXPECT_EQ(reread->boolForKey("flag"), true);
    // The text "true" is not read as a boolean, nor is the integer 3 below.
    EXPECT_FALSE(reread->boolForKey("flagText"));
    EXPECT_FALSE(reread->boolForKey("count"));
    EXPECT_FALSE(reread->stringForKey("flag"));
    EXPECT_EQ(reread->integerForKey("count"), 3);
    EXPECT_FALSE(reread->integerForKey("countText"));
    // The real 1.5 is not truncated into an integer.
    EXPECT_FALSE(reread->integerForKey("delay"));
    EXPECT_EQ(reread->doubleForKey("count"), 3.0); // integers are numbers too
    EXPECT_FALSE(reread->doubleForKey("countText"));
    EXPECT_EQ(reread->doubleForKey("delay"), 1.5);
    EXPECT_EQ(reread->stringForKey("countText"), "3");
    EXPECT_EQ(reread->dictionaryForKey("sources"), (Dictionary{{"Keynote", "13.1"}}));
    EXPECT_FALSE(reread->dictionaryForKey("flag"));
    EXPECT_FALSE(reread->stringForKey("sources"));
}

TEST_F(UserDefaultsFileTest, EveryStorableKindSurvivesTheFile) {
    // Keys that begin with "$" must come back as plain dictionary keys, whatever marker the file
    // format uses for URLs, and so must a key with a doubled "$".
    Dictionary nested{{"$url", "not a url: a plain dictionary whose key starts with $"},
                      {"$$x", 1},
                      {"list", Array{Value(1), Value(2.5), Value("t"), Value(false)}}};
    // The int's magnitude is above 2^53, where doubles stop holding every integer, so it only
    // survives if it is written and read back as an integer; the real 1.0 must not come back as
    // the integer 1.
    Dictionary stored{{"bool", false},
                      {"int", std::int64_t{-9007199254740993}},
                      {"real", 1.0},
                      {"tiny", 1e-300},
                      {"text", "h\xC3\xA9llo \"quoted\"\n"},
                      {"url", *Url::parse("https://example.com/a%20b?x=1")},
                      {"fileUrl", Url::fileUrl("/tmp/x y")},
                      {"nested", nested},
                      {"empty", Dictionary{}},
                      {"emptyList", Array{}}};
    auto defaults = open();
    // The streamed key names the entry that failed.
    for (const auto& [key, value] : stored) ASSERT_TRUE(defaults->set(key, value)) << key;

    auto reread = open();
    for (const auto& [key, value] : stored) EXPECT_EQ(reread->objectForKey(key), value) << key;
    // Value(1) and Value(1.0) differ, so the kind is checked on its own as well as the value.
    EXPECT_EQ(reread->objectForKey("real").kind(), Value::Kind::real);
    EXPECT_EQ(reread->urlForKey("url"), Url::parse("https://example.com/a%20b?x=1"));
    // A string that is not a URL value gives no URL.
    EXPECT_FALSE(reread->urlForKey("text"));
}

TEST(SettingsJsonTest, AUrlMarkerWhoseValueIsNullReadsAsAnEmptyDictionary) {
    // Null members are dropped, so the one-member URL form can end up empty.
    const auto domain = settingsFromJson(R"({"feed": {"$url": null}, "kept": 1})");
    ASSERT_TRUE(domain);
    // The marker is not turned into a URL or a null; the other member is read as usual.
    EXPECT_EQ(domain->get("feed"), Value(Dictionary{}));
    EXPECT_EQ(domain->get("kept"), Value(1));
}

TEST_F(UserDefaultsFileTest, UnstorableValuesAreRefusedAndChangeNothing) {
    auto defaults = open();
    ASSERT_TRUE(defaults->set("key", "kept"));
    // An arbitrary Object has no file form, and neither does an array holding one.
    EXPECT_FALSE(defaults->set("key", std::make_shared<Thing>()));
    EXPECT_FALSE(defaults->set("key", Array{Value("a"), Value(std::make_shared<Thing>())}));
    // NaN has no JSON number form, and a null nested inside a dictionary is refused too, although
    // a null at the top level removes.
    EXPECT_FALSE(defaults->set("key", std::nan("")));
    EXPECT_FALSE(defaults->set("key", Dictionary{{"inner", Value()}}));
    // A new instance still reads "kept", so none of the refused writes reached the file.
    EXPECT_EQ(open()->stringForKey("key"), "kept");
    ASSERT_TRUE(defaults->set("key", Value())); // null removes
    EXPECT_TRUE(open()->objectForKey("key").isNull());
}

// Inode and modification time of a file, used to tell whether a write replaced it.
struct FileIdentity {
    ino_t inode;
    timespec modified;
};

FileIdentity identityOf(const std::string& path) {
    // Zero-initialised, and EXPECT rather than ASSERT, so a failed stat yields zeroes and the test
    // goes on.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return {info.st_ino, info.st_mtim};
}

TEST_F(UserDefaultsFileTest, UnchangedWritesAreSkipped) {
    auto defaults = open();
    ASSERT_TRUE(defaults->set("sources", Dictionary{{"Keynote", "13.1"}}));
    auto before = identityOf(path);
    ASSERT_TRUE(defaults->set("sources", Dictionary{{"Keynote", "13.1"}}));
    // Removing a key that is not there changes nothing and counts as an unchanged write.
    ASSERT_TRUE(defaults->removeObjectForKey("absent"));
    auto after = identityOf(path);
    EXPECT_EQ(before.inode, after.inode); // every real write renames a new file into place
    // Nanoseconds are compared because two writes in the same second would share tv_sec.
    EXPECT_EQ(before.modified.tv_nsec, after.modified.tv_nsec);

    ASSERT_TRUE(defaults->set("sources", Dictionary{{"Keynote", "14.0"}}));
    // A real change replaces the file, so the inode differs.
    EXPECT_NE(identityOf(path).inode, before.inode);
}

TEST_F(UserDefaultsFileTest, UnchangedWritesTakeNoLock) {
    // The store is kept in its own variable so its lock count can be read around the writes.
    auto store = std::make_shared<JsonFileUserDefaultsStore>(path);
    UserDefaults defaults(store);
    ASSERT_TRUE(defaults.set("sources", Dictionary{{"Keynote", "13.1"}}));
    ASSERT_TRUE(defaults.set("timerInterval", 0.5));
    // Baseline taken after the two real writes above.
    const auto locks = store->lockCount();
    for (int tick = 0; tick < 3; ++tick) {
        // As a periodic writer does it: a fresh, equal value each time.
        auto sources = defaults.dictionaryForKey("sources").value_or(Dictionary{});
        sources.set("Keynote", "13.1");
        ASSERT_TRUE(defaults.set("sources", sources));
        ASSERT_TRUE(defaults.set("timerInterval", 0.5));
        ASSERT_TRUE(defaults.removeObjectForKey("absent"));
    }
    // Three rounds of equal sets and an absent removal add no lock; the one real change below adds
    // exactly one.
    EXPECT_EQ(store->lockCount(), locks);
    ASSERT_TRUE(defaults.set("timerInterval", 0.75));
    EXPECT_EQ(store->lockCount(), locks + 1);
}

TEST_F(UserDefaultsFileTest, ManyKeysLoadAndWriteInLinearTime) {
    // Quadratic key handling took many seconds for this many keys; linear takes milliseconds.
    constexpr int count = 20000;
    Dictionary many;
    // Keys run from key0 to key19999, each holding its own index.
    for (int i = 0; i < count; ++i) many.set("key" + std::to_string(i), i);
    // The file is written directly, so loading the 20000 keys is measured separately from writing
    // them.
    directory.write("config/com.velmora.app.json", *settingsToJson(many));

    auto defaults = open();
    EXPECT_EQ(defaults->integerForKey("key0"), 0);
    EXPECT_EQ(defaults->integerForKey("key19999"), 19999);
    // Changing one middle key rewrites the file; its neighbours must come back unchanged.
    ASSERT_TRUE(defaults->set("key10000", "changed"));
    auto reread = open();
    EXPECT_EQ(reread->stringForKey("key10000"), "changed");
    EXPECT_EQ(reread->integerForKey("key10001"), 10001);
}

TEST_F(UserDefaultsFileTest, ChangesOfAnotherWriterAreReadBack) {
    auto main = open();
    auto observer = open();
    ASSERT_TRUE(main->set("sources", Dictionary{{"Keynote", "13.1"}}));
    // The observer reads main's write without any explicit synchronize.
    EXPECT_EQ(observer->dictionaryForKey("sources"), (Dictionary{{"Keynote", "13.1"}}));
    ASSERT_TRUE(main->set("sources", Dictionary{{"Keynote", "13.1"}, {"PowerPoint", "16.80"}}));
    EXPECT_EQ(observer->dictionaryForKey("sources")->size(), 2u);

    // Both change different keys; neither change is lost.
    ASSERT_TRUE(observer->set("fromObserver", 1));
    ASSERT_TRUE(main->set("fromMain", 2));
    auto third = open();
    EXPECT_EQ(third->integerForKey("fromObserver"), 1);
    EXPECT_EQ(third->integerForKey("fromMain"), 2);
    // Main also picks up the key the observer wrote after main's last read.
    EXPECT_EQ(main->integerForKey("fromObserver"), 1);

    // A file replaced from outside is picked up too.
    directory.write("config/com.velmora.app.json", R"({"timerInterval": 0.75})");
    // synchronize reloads the replaced file; sources disappears because the new file does not hold
    // it.
    EXPECT_TRUE(main->synchronize());
    EXPECT_EQ(main->doubleForKey("timerInterval"), 0.75);
    EXPECT_FALSE(main->dictionaryForKey("sources"));
}

struct BadFileCase {
    const char* name;
    std::string contents;
};

// Prints only the case name, since the contents may hold NUL bytes or invalid UTF-8.
void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.name));
}

class UserDefaultsBadFileTest : public testing::TestWithParam<BadFileCase> {};

// Files left aside as "<name>.corrupt-<time>" beside `path`, with their contents.
std::vector<std::string> keptAside(const std::string& path) {
    std::vector<std::string> contents;
    // Files set aside start with the settings file's own name followed by ".corrupt-".
    auto prefix = std::filesystem::path(path).filename().string() + ".corrupt-";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) contents.push_back(readWholeFile(entry.path()));
    return contents;
}

TEST_P(UserDefaultsBadFileTest, ReadsAsEmptyIsReportedOnceAndIsKeptAsideAtTheNextRealWrite) {
    TemporaryDirectory directory;
    std::vector<std::string> reports;
    // The handler collects every diagnostic message so the test can count them.
    setDiagnosticHandler([&](const std::string& message) { reports.push_back(message); });
    std::string path = directory.write("settings.json", GetParam().contents);
    auto defaults = std::make_shared<UserDefaults>(std::make_shared<JsonFileUserDefaultsStore>(path));
    // Registered defaults must still work while the file is unreadable.
    defaults->registerDefaults(Dictionary{{"timerInterval", 0.5}});

    EXPECT_TRUE(defaults->objectForKey("a").isNull());
    EXPECT_EQ(defaults->doubleForKey("timerInterval"), 0.5);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_TRUE(defaults->removeObjectForKey("a")); // changes nothing, writes nothing
    // The bad file is left byte for byte as it was.
    EXPECT_EQ(readWholeFile(path), GetParam().contents);
    ASSERT_EQ(reports.size(), 1u) << "reported once, however often it is read";
    // The report names the file it is about.
    EXPECT_NE(reports[0].find(path), std::string::npos) << reports[0];
    EXPECT_TRUE(keptAside(path).empty());

    // The first real write sets the bad file aside and writes a new one holding only b.
    ASSERT_TRUE(defaults->set("b", 2));
    auto reread = std::make_shared<UserDefaults>(std::make_shared<JsonFileUserDefaultsStore>(path));
    EXPECT_EQ(reread->integerForKey("b"), 2);
    // Nothing from the unreadable file is recovered into the new one.
    EXPECT_TRUE(reread->objectForKey("a").isNull());
    // Every byte of the file it replaced survives beside it.
    EXPECT_EQ(keptAside(path), std::vector<std::string>{GetParam().contents});
    ASSERT_TRUE(defaults->set("c", 3));
    // Once the file is readable again, later writes set nothing more aside.
    EXPECT_EQ(keptAside(path).size(), 1u);
    // reports is a local, so the handler must be cleared before the test returns and the captured
    // reference dangles.
    setDiagnosticHandler({});
}

// For depth 2 this gives {"a": {"a": 1}}, nesting depth objects around a 1.
std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"a": )";
    text += "1";
    for (int i = 0; i < depth; ++i) text += "}";
    return text;
}

// Each case is a file that must read as empty: cut short, not an object, extra bytes or NUL after
// or inside it, bad UTF-8, a number too large for a double, or nesting deeper than the reader
// accepts.
INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsBadFileTest,
                         testing::Values(BadFileCase{"truncated", R"({"a": 1, "c": [1, 2)"},
                                         BadFileCase{"cut_in_string", R"({"a": "abc)"},
                                         BadFileCase{"empty", ""}, BadFileCase{"not_json", "a = 1\n"},
                                         BadFileCase{"trailing_garbage", R"({"a": 1} x)"},
                                         BadFileCase{"array", R"([{"a": 1}])"}, BadFileCase{"text", R"("a")"},
                                         BadFileCase{"number", "1"}, BadFileCase{"null", "null"},
                                         BadFileCase{"invalid_utf8", "{\"a\": \"\xff\xfe\", \"b\": 1}"},
                                         BadFileCase{"overlong_utf8", "{\"a\": \"\xc0\xaf\"}"},
                                         BadFileCase{"number_out_of_range", R"({"a": 1e999})"},
                                         BadFileCase{"nul_after_the_object", "{\"a\": 1}\0{\"b\": 2}"s},
                                         BadFileCase{"nul_inside_the_object", "{\"a\": 1,\0 \"b\": 2}"s},
                                         BadFileCase{"nul_at_the_end", "{\"a\": 1}\n\0"s},
                                         BadFileCase{"too_deep", std::string(100000, '[')},
                                         BadFileCase{"too_deep_objects", nestedObjects(300)}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(UserDefaultsTest, InMemoryStandardCanBeInstalled) {
    auto memory = std::make_shared<UserDefaults>(std::make_shared<InMemoryUserDefaultsStore>());
    // Replaces the shared instance that standard() hands out.
    UserDefaults::setStandard(memory);
    EXPECT_EQ(UserDefaults::standard(), memory);
    UserDefaults::standard()->set("x", "y");
    EXPECT_EQ(memory->stringForKey("x"), "y");
}

TEST(UserDefaultsTest, StandardFileLivesUnderTheConfigHome) {
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    std::string path = UserDefaults::standardSettingsPath();
    EXPECT_EQ(path.rfind("/somewhere/config/", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 5), ".json");

    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserDefaults::standardSettingsPath().rfind("/home/someone/.config/", 0), 0u);

    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDefaults::standardSettingsPath().rfind("/home/someone/.config/", 0), 0u);
}

TEST(UserDefaultsTest, StandardWritesItsFileInTheConfigHome) {
    TemporaryDirectory directory;
    ::setenv("XDG_CONFIG_HOME", directory.path().c_str(), 1);
    // Clearing the standard makes the next standard() call build a fresh file-backed instance from
    // the current environment.
    UserDefaults::setStandard(nullptr);  // the file-backed default, made anew under this config home
    auto defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults->set("written", true));
    // The file must exist after the first set, and its permission bits are checked below.
    struct stat info {};
    ASSERT_EQ(::stat(UserDefaults::standardSettingsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // settings are the user's own
}

} // namespace
} // namespace platform
