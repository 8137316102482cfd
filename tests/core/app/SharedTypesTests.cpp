/*
 * Tests shared helpers of the core app. Covered: the framework bundle is made once, notification
 * names equal their text and return one stored string, and storyboard specifications either carry
 * a storyboard as is or load a named one from a bundle, or from the main bundle when none is
 * given. Loads are checked to happen on every read, with no cache.
 */
#include "framework/core/app/StoryboardSpecifications.h"
#include "framework/core/app/VelmoraBundles.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

#include "platform/appkit/Storyboard.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

TEST(VelmoraBundlesTest, FrameworkBundleIsMadeOnce) {
    const auto& first = VelmoraBundles::framework();
    ASSERT_NE(first, nullptr);
    // The same pointer on both calls shows the bundle is made once.
    EXPECT_EQ(first.get(), VelmoraBundles::framework().get());
}

TEST(VelmoraNotificationNamesTest, NamesAreTheirTexts) {
    EXPECT_EQ(VelmoraNotificationNames::PresentationHelperActiveHasChanged(), "PresentationHelperActiveHasChanged");
    EXPECT_EQ(VelmoraNotificationNames::SlideSourceDetected(), "SlideSourceDetected");
    // Equal addresses show each call returns a reference to the same stored name.
    EXPECT_EQ(&VelmoraNotificationNames::SlideSourceDetected(), &VelmoraNotificationNames::SlideSourceDetected());
}

TEST(StoryboardSpecificationsTest, CarriedStoryboardIsReturnedAsIs) {
    auto storyboard = platform::Storyboard::fromJson(R"({"scenes": {}})", "Carried");
    ASSERT_NE(storyboard, nullptr);
    EXPECT_EQ(StoryboardSpecifications::storyboard(storyboard).actualStoryboard(), storyboard);
}

TEST(StoryboardSpecificationsTest, NamedStoryboardIsLoadedFromItsBundleOnEveryRead) {
    // The process id in the directory name keeps concurrent runs apart.
    auto directory = std::filesystem::temp_directory_path() / ("velmora-storyboards-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    // A storyboard named "Scenes" is read from "Scenes.storyboard.json" in the bundle.
    std::ofstream(directory / "Scenes.storyboard.json") << R"({"scenes": {}})";
    auto bundle = platform::Bundle::withPath(directory.string());
    ASSERT_NE(bundle, nullptr);

    auto specification = StoryboardSpecifications::name(bundle, "Scenes");
    auto first = specification.actualStoryboard();
    ASSERT_NE(first, nullptr);
    // Two reads give different objects, so the named storyboard is loaded anew each time.
    EXPECT_NE(first, specification.actualStoryboard());
    // A name with no file gives null.
    EXPECT_EQ(StoryboardSpecifications::name(bundle, "Missing").actualStoryboard(), nullptr);
    std::filesystem::remove_all(directory);
}

TEST(StoryboardSpecificationsTest, NameWithoutBundleLooksInTheMainBundle) {
    auto main = platform::Bundle::main();
    ASSERT_NE(main, nullptr);
    const std::string name = "MainOnly" + std::to_string(::getpid());
    auto file = std::filesystem::path(main->resourcePath()) / (name + ".storyboard.json");
    std::ofstream(file) << R"({"scenes": {}})";
    EXPECT_NE(StoryboardSpecifications::name(nullptr, name).actualStoryboard(), nullptr);
    std::filesystem::remove(file);
    // After the file is removed the same name gives null, showing nothing was cached from the
    // first read.
    EXPECT_EQ(StoryboardSpecifications::name(nullptr, name).actualStoryboard(), nullptr);
}

} // namespace
} // namespace velmora
