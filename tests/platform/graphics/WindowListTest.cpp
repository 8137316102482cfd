/*
 * Checks `copyWindowInfo` against a fake desktop with one 1920x1080 screen and five windows. They
 * are a desktop-layer wallpaper, a full-screen window, a hidden window from the same owner, an
 * untitled half-transparent window, and a menu bar in layer 24. Each list entry is a dictionary
 * keyed by `WindowInfoKey`. The tests read an entry's fields and check which windows each option
 * set selects, front-most first. They also check that a relative-window option with no valid
 * window gives no list, and that a removed window leaves it.
 */
#include "platform/graphics/WindowList.h"

#include "tests/platform/graphics/DesktopFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace platform {
namespace {

class WindowListTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        desktop->windowServer().addScreen({1, Rect(0, 0, 1920, 1080), 1});
        // The wallpaper sits in `kDesktopWindowLayer`, which is what
        // `kWindowListExcludeDesktopElements` drops in the options cases.
        wallpaper = addWindow(0, Rect(0, 0, 1920, 1080), "Desktop", {}, kDesktopWindowLayer);
        back = addWindow(5000001, Rect(0, 0, 1920, 1080), "Slide 1");
        // The `false` keeps this window out of every on-screen list, while `kWindowListOptionAll`
        // still includes it.
        hidden = addWindow(5000001, Rect(10, 10, 100, 100), "Hidden", {}, 0, false);
        // With no title, this entry has no name key. It lies right of the only screen, yet the
        // on-screen lists still include it.
        front = addWindow(5000002, Rect(1920, 0, 800, 600), std::nullopt, {}, 0, true, 0.5);
        // The menu bar is added last and is listed first in every case below; the lists here run
        // in reverse order of addition.
        menuBar = addWindow(0, Rect(0, 0, 1920, 24), "Menubar", {}, 24);
    }

    // A missing list gives an empty vector, so the comparison still runs and fails with a readable
    // difference.
    static std::vector<std::int64_t> numbers(const std::optional<Array>& list) {
        std::vector<std::int64_t> out;
        if (!list) return out;
        for (const Value& entry : *list) out.push_back(*entry.dictionaryValue()->get(WindowInfoKey::number).intValue());
        return out;
    }
    // Widens a window number to the 64-bit type that `intValue` returns, so the comparison below
    // matches types.
    static std::int64_t n(std::uint32_t number) { return number; }

    std::uint32_t wallpaper = 0, back = 0, hidden = 0, front = 0, menuBar = 0;
};

TEST_F(WindowListTest, EntriesCarryTheWindowInfoKeys) {
    auto list = copyWindowInfo(kWindowListOptionAll, kNullWindowId);
    ASSERT_TRUE(list);
    const Dictionary* entry = nullptr;
    for (const Value& v : *list)
        if (v.dictionaryValue()->get(WindowInfoKey::number).intValue() == n(back)) entry = v.dictionaryValue();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get(WindowInfoKey::ownerPid).intValue(), 5000001);
    // The fixture names each owner after its process id, which is the first argument of
    // `addWindow`.
    EXPECT_EQ(entry->get(WindowInfoKey::ownerName).stringValue(), "Owner 5000001");
    EXPECT_EQ(entry->get(WindowInfoKey::name).stringValue(), "Slide 1");
    EXPECT_EQ(entry->get(WindowInfoKey::layer).intValue(), 0);
    // Bounds are stored as a dictionary and read back through `Rect::makeFromDictionary`.
    EXPECT_EQ(Rect::makeFromDictionary(entry->get(WindowInfoKey::bounds)), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(entry->get(WindowInfoKey::alpha).doubleValue(), 1.0);
    EXPECT_EQ(entry->get(WindowInfoKey::isOnscreen).boolValue(), true);
}

TEST_F(WindowListTest, WindowWithoutTitleHasNoNameKey) {
    auto list = copyWindowInfo(kWindowListOptionOnScreenOnly, kNullWindowId);
    ASSERT_TRUE(list);
    for (const Value& v : *list)
        if (v.dictionaryValue()->get(WindowInfoKey::number).intValue() == n(front)) {
            EXPECT_FALSE(v.dictionaryValue()->contains(WindowInfoKey::name));
            EXPECT_EQ(v.dictionaryValue()->get(WindowInfoKey::alpha).doubleValue(), 0.5);
        }
}

struct OptionsCase {
    const char* name;
    WindowListOption options;
    // When set, `back` is passed as the relative window; otherwise `kNullWindowId`.
    bool relativeToBack;
    std::vector<const char*> expected;  // front-most first
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class WindowListOptionsTest : public WindowListTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(WindowListOptionsTest, SelectsWindowsFrontMostFirst) {
    const auto& c = GetParam();
    const std::map<std::string, std::uint32_t> byName{
        {"wallpaper", wallpaper}, {"back", back}, {"hidden", hidden}, {"front", front}, {"menuBar", menuBar}};
    std::vector<std::int64_t> expected;
    // `at` throws on a misspelt name, so a bad case fails instead of comparing against window 0.
    for (const char* name : c.expected) expected.push_back(byName.at(name));
    EXPECT_EQ(numbers(copyWindowInfo(c.options, c.relativeToBack ? back : kNullWindowId)), expected);
}

// "above" leaves out `back` itself. "belowIncluding" keeps `back` and the wallpaper but skips the
// hidden window, since below is an on-screen option. "including" alone gives just `back`.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowListOptionsTest,
    ::testing::Values(
        OptionsCase{"all", kWindowListOptionAll, false, {"menuBar", "front", "hidden", "back", "wallpaper"}},
        OptionsCase{"onScreenOnly", kWindowListOptionOnScreenOnly, false, {"menuBar", "front", "back", "wallpaper"}},
        OptionsCase{"onScreenExcludingDesktop", kWindowListOptionOnScreenOnly | kWindowListExcludeDesktopElements,
                    false, {"menuBar", "front", "back"}},
        OptionsCase{"above", kWindowListOptionOnScreenAboveWindow, true, {"menuBar", "front"}},
        OptionsCase{"belowIncluding", kWindowListOptionOnScreenBelowWindow | kWindowListOptionIncludingWindow, true,
                    {"back", "wallpaper"}},
        OptionsCase{"including", kWindowListOptionIncludingWindow, true, {"back"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WindowListTest, UnknownRelativeWindowGivesNone) {
    // An option that needs a relative window gives no list when that window is unknown or is
    // `kNullWindowId`.
    EXPECT_FALSE(copyWindowInfo(kWindowListOptionOnScreenAboveWindow, 999999));
    EXPECT_FALSE(copyWindowInfo(kWindowListOptionIncludingWindow, kNullWindowId));
    EXPECT_TRUE(copyWindowInfo(kWindowListOptionOnScreenOnly, 999999));  // not used there
}

TEST_F(WindowListTest, ClosedWindowsLeaveTheList) {
    // After `front` is removed, only the menu bar and `back` remain once desktop elements are
    // excluded.
    desktop->windowServer().removeWindow(front);
    EXPECT_EQ(numbers(copyWindowInfo(kWindowListOptionOnScreenOnly | kWindowListExcludeDesktopElements, kNullWindowId)),
              (std::vector<std::int64_t>{menuBar, back}));
}

} // namespace
} // namespace platform
