/*
 * Tests for turning window-list dictionaries into application windows, and for the collection
 * identifier that filters a whole list. ApplicationWindowFactory is built with a process id and
 * returns null for any entry that is malformed or owned by another process. A parameterised table
 * changes one key of a known-good entry per case. The collection tests wrap the default factory in
 * a counting closure and serve a fixed list, so they can check both the result order and whether
 * the factory was reached. Classification hashing and an empty DisplaySet are checked last.
 */
#include "framework/display/window/ApplicationWindow.h"
#include "framework/display/window/ApplicationWindowCollectionIdentifier.h"
#include "framework/display/window/ApplicationWindowFactory.h"
#include "framework/display/window/DisplaySet.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <unordered_map>

namespace velmora {
namespace {

// A complete entry with every key the factory reads: bounds 10,20 with size 800x600, and layer 0.
platform::Dictionary entry(std::int32_t pid, std::string name, std::int64_t number) {
    return platform::Dictionary{
        {"kCGWindowOwnerPID", pid},
        {"kCGWindowBounds", platform::Rect(10, 20, 800, 600).dictionaryRepresentation()},
        {"kCGWindowName", std::move(name)},
        {"kCGWindowLayer", 0},
        {"kCGWindowNumber", static_cast<long long>(number)},
    };
}

// Returns a copy of the entry with `key` replaced; a null Value removes the key instead, which is
// how the "No…" cases below are made. The dictionary is taken by value, so `good` itself never
// changes.
platform::Dictionary with(platform::Dictionary dictionary, const std::string& key, platform::Value value) {
    if (value.isNull()) {
        dictionary.erase(key);
    } else {
        dictionary.set(key, std::move(value));
    }
    return dictionary;
}

TEST(ApplicationWindow, ReadsTheEntryAsGiven) {
    // Owner 42 matches the factory's process id, so this entry is expected to be accepted.
    auto window = ApplicationWindowFactory(42).applicationWindow(entry(42, "Slide Show", 7));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bounds(), platform::Rect(10, 20, 800, 600));
    EXPECT_EQ(window->layer(), 0);
    EXPECT_EQ(window->name(), "Slide Show");
    EXPECT_EQ(window->number(), 7);
}

// One table row: `label` names the generated test and `accepted` says whether the factory must
// return a window.
struct EntryCase {
    const char* label;
    platform::Dictionary dictionary;
    bool accepted;
};

// Lets gtest print a row by its label instead of dumping the struct's bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }

class WindowEntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(WindowEntryTable, MalformedEntriesAreRefused) {
    auto window = ApplicationWindowFactory(42).applicationWindow(GetParam().dictionary);
    EXPECT_EQ(window != nullptr, GetParam().accepted);
}

// Owned by 42, like the factory in the table, so each row differs from an accepted entry only by
// the key it changes.
const platform::Dictionary good = entry(42, "Deck", 1);

// Integral reals (42.0, 25.0) and an empty title are accepted. 42.5 is refused. 4294967338 is 2^32
// + 42, so cutting it to 32 bits would read 42; the factory must refuse it rather than take it as
// the owner.
INSTANTIATE_TEST_SUITE_P(
    Entries, WindowEntryTable,
    ::testing::Values(
        EntryCase{"Complete", good, true}, EntryCase{"EmptyTitle", with(good, "kCGWindowName", ""), true},
        EntryCase{"OwnerAsIntegralReal", with(good, "kCGWindowOwnerPID", 42.0), true},
        EntryCase{"LayerAsIntegralReal", with(good, "kCGWindowLayer", 25.0), true},
        EntryCase{"OtherProcess", with(good, "kCGWindowOwnerPID", 43), false},
        EntryCase{"NoOwner", with(good, "kCGWindowOwnerPID", platform::Value()), false},
        EntryCase{"OwnerFraction", with(good, "kCGWindowOwnerPID", 42.5), false},
        EntryCase{"OwnerBeyond32Bits", with(good, "kCGWindowOwnerPID", 4294967338LL), false},
        EntryCase{"OwnerAsText", with(good, "kCGWindowOwnerPID", "42"), false},
        EntryCase{"NoName", with(good, "kCGWindowName", platform::Value()), false},
        EntryCase{"NameAsNumber", with(good, "kCGWindowName", 5), false},
        EntryCase{"LayerAsText", with(good, "kCGWindowLayer", "0"), false},
        EntryCase{"NumberAsText", with(good, "kCGWindowNumber", "1"), false},
        EntryCase{"NoNumber", with(good, "kCGWindowNumber", platform::Value()), false},
        EntryCase{"BoundsNotADictionary", with(good, "kCGWindowBounds", "(0, 0, 10, 10)"), false},
        EntryCase{"BoundsMissingWidth",
                  with(good, "kCGWindowBounds", platform::Dictionary{{"X", 0}, {"Y", 0}, {"Height", 10}}), false}),
    [](const ::testing::TestParamInfo<EntryCase>& testCase) { return std::string(testCase.param.label); });

// Builds an identifier whose factory closure counts its calls before delegating to the default
// one, and whose list source always returns `list`; std::nullopt stands for a list that could not
// be read.
ApplicationWindowCollectionIdentifier collection(std::optional<platform::Array> list, int* factoryCalls = nullptr) {
    return ApplicationWindowCollectionIdentifier(
        [factoryCalls](std::int32_t pid) {
            if (factoryCalls) ++*factoryCalls;
            return ApplicationWindowCollectionIdentifier::defaultFactoryClosure(pid);
        },
        [list] { return list; });
}

TEST(ApplicationWindowCollectionIdentifier, KeepsTheProcessesWindowsInServerOrder) {
    // An entry of another process and an entry with a text layer sit between the two windows of
    // process 42, and both must be dropped.
    platform::Array list{entry(42, "front", 1), entry(7, "other process", 2), with(good, "kCGWindowLayer", "x"),
                         entry(42, "back", 3)};
    auto windows = collection(list).applicationWindows(SlideSourceId::pid(42));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->name(), "front");
    EXPECT_EQ(windows[1]->name(), "back");
    // A process with no entries in the list gets an empty result, not an error.
    EXPECT_TRUE(collection(list).applicationWindows(SlideSourceId::pid(99)).empty());
}

TEST(ApplicationWindowCollectionIdentifier, UnusableListGivesNothingWithoutAskingTheFactory) {
    int factoryCalls = 0;
    // The list is judged as a whole: one valid entry beside a non-dictionary value still gives
    // nothing. The factory count staying at 0 shows the list is checked before any entry is built.
    EXPECT_TRUE(collection(std::nullopt, &factoryCalls).applicationWindows(SlideSourceId::pid(42)).empty());
    EXPECT_TRUE(collection(platform::Array{entry(42, "w", 1), platform::Value("not a dictionary")}, &factoryCalls)
                    .applicationWindows(SlideSourceId::pid(42))
                    .empty());
    EXPECT_EQ(factoryCalls, 0);
}

TEST(WindowClassification, EqualityAndHashFollowTheCase) {
    std::hash<WindowClassification> hash;
    // Each case hashes to its position: 0, 1 and 2.
    EXPECT_EQ(hash(WindowClassification::presentationView), 0u);
    EXPECT_EQ(hash(WindowClassification::presenterView), 1u);
    EXPECT_EQ(hash(WindowClassification::nonPresentationView), 2u);
    EXPECT_NE(WindowClassification::presentationView, WindowClassification::presenterView);
    std::unordered_map<WindowClassification, int> byClassification{{WindowClassification::presenterView, 1}};
    EXPECT_EQ(byClassification.count(WindowClassification::presenterView), 1u);
}

TEST(DisplaySet, EmptyListReadsBackEmpty) { EXPECT_TRUE(DisplaySet({}).classifiedWindows().empty()); }

} // namespace
} // namespace velmora
