// Version texts from the short version, cumulative build, stage-and-build dictionary and revision.
#include "platform/services/VersionInformation.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Builds 90-97 are alpha 1-8, 98-119 beta 1-22, 120 on the final release.
Dictionary stages() { return Dictionary{{"version", "1.0.0"}, {"alpha", 90}, {"beta", 98}, {"final", 120}}; }

// One table row: the four inputs given to VersionInformation, then the version texts and the stage
// expected from them. name becomes the test's name through the lambda passed at instantiation.
struct Case {
    const char* name;
    std::optional<std::string> shortVersion;
    std::optional<std::int64_t> cumulativeBuild;
    Dictionary stageBuild;
    std::optional<std::string> revision;
    std::string version;
    std::string fullVersion;
    std::string semanticVersion;
    std::optional<ReleaseStage> stage;
};

class VersionTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(VersionTextTest, DescribesTheBuild) {
    const Case& c = GetParam();
    // The build is also read back unchanged through cumulativeBuild().
    const VersionInformation info(c.shortVersion, c.cumulativeBuild, c.stageBuild, c.revision);
    EXPECT_EQ(info.version(), c.version);
    EXPECT_EQ(info.fullVersion(), c.fullVersion);
    EXPECT_EQ(info.semanticVersion(), c.semanticVersion);
    EXPECT_EQ(info.releaseStage(), c.stage);
    EXPECT_EQ(info.cumulativeBuild(), c.cumulativeBuild);
}

// For beta, build 100 with beta starting at 98 gives beta 100 − 98 + 1 = 3. The full version adds
// "(build, revision)", or just "(build)" when there is no revision. Builds 90 and 97 give alpha 1
// and alpha 8, the last before beta. Build 125, at or above final's 120, and build 50, below
// alpha, both give the bare version. The dictionary's "version" is used only without a short
// version, and the build number is used without either. A stage or version entry of the wrong kind
// drops every stage, even where alpha 90 would fit.
INSTANTIATE_TEST_SUITE_P(
    Stages, VersionTextTest,
    ::testing::Values(
        Case{"beta", "1.0.0", 100, stages(), "abc123def456", "1.0.0 beta 3", "1.0.0 beta 3 (100, abc123def456)",
             "1.0.0-beta.3", ReleaseStage::beta},
        Case{"firstAlpha", "1.0.0", 90, stages(), std::nullopt, "1.0.0 alpha 1", "1.0.0 alpha 1 (90)", "1.0.0-alpha.1",
             ReleaseStage::alpha},
        Case{"lastAlpha", "1.0.0", 97, stages(), std::nullopt, "1.0.0 alpha 8", "1.0.0 alpha 8 (97)", "1.0.0-alpha.8",
             ReleaseStage::alpha},
        Case{"final", "1.0.0", 125, stages(), "abc", "1.0.0", "1.0.0 (125, abc)", "1.0.0", ReleaseStage::final},
        Case{"beforeAnyStage", "1.0.0", 50, stages(), std::nullopt, "1.0.0", "1.0.0 (50)", "1.0.0", std::nullopt},
        Case{"noBuild", "1.0.0", std::nullopt, stages(), "abc", "1.0.0", "1.0.0 (abc)", "1.0.0", std::nullopt},
        Case{"noDictionary", "1.0.0", 100, Dictionary(), "abc", "1.0.0", "1.0.0 (100, abc)", "1.0.0", std::nullopt},
        Case{"bundleShortVersionWins", "1.0.1", 100, stages(), std::nullopt, "1.0.1 beta 3", "1.0.1 beta 3 (100)",
             "1.0.1-beta.3", ReleaseStage::beta},
        Case{"shortVersionFromDictionary", std::nullopt, 101, stages(), std::nullopt, "1.0.0 beta 4",
             "1.0.0 beta 4 (101)", "1.0.0-beta.4", ReleaseStage::beta},
        Case{"onlyTheBuildNumber", std::nullopt, 100, Dictionary{{"beta", 98}}, std::nullopt, "100 beta 3",
             "100 beta 3 (100)", "100-beta.3", ReleaseStage::beta},
        Case{"stageOfWrongKind", "1.0.0", 100, Dictionary{{"version", "2.0.0"}, {"alpha", 90}, {"beta", "98"}},
             std::nullopt, "1.0.0", "1.0.0 (100)", "1.0.0", std::nullopt},
        Case{"versionOfWrongKind", std::nullopt, 100, Dictionary{{"version", 1}, {"beta", 98}}, std::nullopt, "100",
             "100 (100)", "100", std::nullopt},
        Case{"nothingKnown", std::nullopt, std::nullopt, Dictionary(), std::nullopt, "", "", "", std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(VersionInformationTest, UpdateBuildIsDescribedWithoutRevision) {
    // This constructor takes only a build and the dictionary. The version comes from the
    // dictionary's "version", 121 reaches final's 120, and there is no revision to show.
    const VersionInformation update(121, stages());
    EXPECT_EQ(update.version(), "1.0.0");
    EXPECT_EQ(update.fullVersion(), "1.0.0 (121)");
    EXPECT_EQ(update.releaseStage(), ReleaseStage::final);
    EXPECT_FALSE(update.revision());
}

// A framework bundle in a temporary directory.
class VersionBundleTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so the pattern is a writable array. Info.plist gives
    // short version 1.0.0 and build "100" as a string; each test writes its own versions.plist and
    // revision.txt under Resources.
    void SetUp() override {
        char pattern[] = "/tmp/velmora-version-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        framework = root / "Velmora.framework";
        fs::create_directories(framework / "Resources");
        ASSERT_TRUE(PropertyList::write(
            Dictionary{{"CFBundleIdentifier", "com.example.velmora.framework"},
                       {"CFBundleShortVersionString", "1.0.0"},
                       {"CFBundleVersion", "100"}},
            (framework / "Info.plist").string()));
    }
    // Removes the whole temporary tree, including every resource a test wrote.
    void TearDown() override { fs::remove_all(root); }

    void writeResource(const std::string& name, const std::string& text) {
        std::ofstream(framework / "Resources" / name) << text;
    }
    std::shared_ptr<Bundle> bundle() { return Bundle::withPath(framework.string()); }

    fs::path root;
    fs::path framework;
};

TEST_F(VersionBundleTest, ReadsInfoDictionaryStagesAndRevision) {
    ASSERT_TRUE(PropertyList::write(stages(), (framework / "Resources" / "versions.plist").string()));
    writeResource("revision.txt", "abc123def456\n");
    auto b = bundle();
    ASSERT_TRUE(b);
    // "revision" names the resource that holds the revision; the expected text shows its trailing
    // newline is dropped. Build 100 with the stages gives beta 3.
    const auto info = VersionInformation::fromBundle(*b, VersionInformation::stageBuildDictionary(*b), "revision");
    EXPECT_EQ(info.fullVersion(), "1.0.0 beta 3 (100, abc123def456)");
    EXPECT_EQ(info.semanticVersion(), "1.0.0-beta.3");
}

TEST_F(VersionBundleTest, MissingVersionsPlistAndRevisionGiveNoValues) {
    auto b = bundle();
    ASSERT_TRUE(b);
    EXPECT_TRUE(VersionInformation::stageBuildDictionary(*b).empty());
    // Without versions.plist the dictionary is empty, so there is no stage. Without revision.txt
    // the full version shows only the build.
    const auto info = VersionInformation::fromBundle(*b, VersionInformation::stageBuildDictionary(*b), "revision");
    EXPECT_EQ(info.fullVersion(), "1.0.0 (100)");
    EXPECT_FALSE(info.releaseStage());
}

TEST_F(VersionBundleTest, MalformedVersionsPlistGivesNoValues) {
    // A cut-short property list, an array instead of a dictionary and plain text each give an
    // empty dictionary. The version then falls back to the Info.plist short version.
    for (const char* text : {"<plist><dict><key>beta</key><integer>98</integer>",  // cut short
                             "<plist version=\"1.0\"><array><integer>98</integer></array></plist>",  // not a dictionary
                             "beta = 98"}) {
        writeResource("versions.plist", text);
        auto b = bundle();
        ASSERT_TRUE(b);
        EXPECT_TRUE(VersionInformation::stageBuildDictionary(*b).empty()) << text;
        EXPECT_EQ(VersionInformation::fromBundle(*b, VersionInformation::stageBuildDictionary(*b), "revision").version(),
                  "1.0.0");
    }
}

} // namespace
} // namespace platform
