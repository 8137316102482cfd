/*
 * Tests whether a bundle sits under a folder named Applications and how offering to move it there
 * plays out. Paths are classified directly, while offerIfNeeded runs on bundles built in a
 * temporary directory. The alert is answered either by an injected callback or by the installed
 * desktop's queued answers, and the result is one of notNeeded, accepted or declined; the bundle
 * stays where it was in every case.
 */
#include "platform/services/MoveToApplications.h"

#include "platform/desktop/Desktop.h"
#include "platform/foundation/Bundle.h"
#include "tests/platform/services/SpoolTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform {
namespace {

struct PathCase {
    const char* path;
    bool inside;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }

class ApplicationsFolder : public testing::TestWithParam<PathCase> {};

TEST_P(ApplicationsFolder, IsAnyParentNamedApplications) {
    EXPECT_EQ(MoveToApplications::isInApplicationsFolder(GetParam().path), GetParam().inside) << GetParam().path;
}

// A parent directory must be named exactly "Applications", with case counted; a longer name, a
// name with extra words, or "Applications" as the last path component does not count, and neither
// do root, empty or top-level paths.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationsFolder,
    testing::Values(PathCase{"/Applications/Velmora.app", true}, PathCase{"/Applications/Tools/Velmora.app", true},
                    PathCase{"/home/me/Applications/Velmora.app", true},
                    PathCase{"/Applications/Velmora.app/", true}, PathCase{"/home/me/Downloads/Velmora.app", false},
                    PathCase{"/home/me/applications/Velmora.app", false},
                    PathCase{"/home/me/My Applications/Velmora.app", false},
                    PathCase{"/home/me/Applications.old/Velmora.app", false},
                    PathCase{"/home/me/Applications", false},  // the bundle itself, not a parent
                    PathCase{"/Velmora.app", false}, PathCase{"", false}, PathCase{"/", false}));

class MoveToApplicationsTest : public testing::Test {
protected:
    testing_support::TemporaryDirectory directory;

    // Creates folder/<bundle>.app/Contents under the temporary directory before handing the bundle
    // path to Bundle::withPath; the tests require a non-null result.
    std::shared_ptr<Bundle> bundleIn(const std::string& folder) {
        std::string path = directory.path() + "/" + folder + "/Velmora.app";
        std::filesystem::create_directories(path + "/Contents");
        return Bundle::withPath(path);
    }
};

TEST_F(MoveToApplicationsTest, AsksNothingInsideAnApplicationsFolder) {
    auto bundle = bundleIn("Applications");
    ASSERT_NE(bundle, nullptr);
    bool asked = false;
    // Inside an Applications folder the callback must never run.
    auto outcome = MoveToApplications::offerIfNeeded(*bundle, [&](Alert&) {
        asked = true;
        return Alert::firstButtonReturn;
    });
    EXPECT_EQ(outcome, MoveToApplications::Outcome::notNeeded);
    EXPECT_FALSE(asked);
}

TEST_F(MoveToApplicationsTest, ReportsTheAnswerAndMovesNothing) {
    auto bundle = bundleIn("Downloads");
    ASSERT_NE(bundle, nullptr);
    std::vector<std::string> buttons;
    std::string message;
    auto accept = [&](Alert& alert) {
        buttons = alert.buttonTitles();
        message = alert.messageText();
        // The first button, "Move to Applications Folder", maps to accepted.
        return Alert::firstButtonReturn;
    };
    EXPECT_EQ(MoveToApplications::offerIfNeeded(*bundle, accept), MoveToApplications::Outcome::accepted);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Move to Applications Folder", "Do Not Move"}));
    EXPECT_EQ(message, "Move to Applications folder?");
    // Accepting only reports the answer; the bundle is still at its old path.
    EXPECT_TRUE(std::filesystem::exists(bundle->path()));

    EXPECT_EQ(MoveToApplications::offerIfNeeded(*bundle, [](Alert&) { return Alert::secondButtonReturn; }),
              MoveToApplications::Outcome::declined);
}

TEST_F(MoveToApplicationsTest, AsksThroughTheDesktopsAlerts) {
    auto bundle = bundleIn("Downloads");
    ASSERT_NE(bundle, nullptr);
    auto desktop = Desktop::make();
    // Installs the desktop globally so offerIfNeeded with no callback asks through its alerts;
    // answers are queued by button title.
    Desktop::install(desktop);
    desktop->alerts().queueAnswer(std::string("Do Not Move"));
    EXPECT_EQ(MoveToApplications::offerIfNeeded(*bundle), MoveToApplications::Outcome::declined);
    // Unanswered, the default button (Move) answers.
    EXPECT_EQ(MoveToApplications::offerIfNeeded(*bundle), MoveToApplications::Outcome::accepted);
    auto shown = desktop->alerts().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].messageText, "Move to Applications folder?");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Move to Applications Folder", "Do Not Move"}));
    // Uninstalls the desktop so it does not leak into later tests.
    Desktop::install(nullptr);
}

} // namespace
} // namespace platform
