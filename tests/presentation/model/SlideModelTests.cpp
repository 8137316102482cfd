/*
 * Checks the value behaviour of small presentation model types. It covers how slide source details
 * build their description and that source metadata compares and hashes by identifier. It also
 * checks that slide details keep absent notes and an absent file as empty values, and which tab
 * and key strings the breadcrumb constants hold.
 */
#include "framework/presentation/model/PresentationSourceMetadata.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/VelmoraKeys.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velmora {
namespace {

TEST(SlideSourceDetailsTest, DescribesItselfAsNameBlankVersion) {
    struct Case {
        const char* name;
        const char* version;
        const char* description;
    };
    // The description is the name, one blank, then the version, with no trimming. Two empty parts
    // give " ", and inner and outer spaces such as " Key note " and "1 " are kept as written.
    for (const Case& c : {Case{"PowerPoint", "16.9", "PowerPoint 16.9"}, Case{"", "", " "},
                          Case{"Keynote", "", "Keynote "}, Case{" Key note ", "1 ", " Key note  1 "}}) {
        EXPECT_EQ(SlideSourceDetails(c.name, c.version).description(), c.description);
    }
}

TEST(PresentationSourceMetadataTest, EqualAndHashedByIdentifier) {
    // Two separately built objects with the same identifier must be equal and hash alike.
    PresentationSourceMetadata keynote("com.apple.iWork.Keynote");
    PresentationSourceMetadata keynoteAgain("com.apple.iWork.Keynote");
    PresentationSourceMetadata powerPoint("com.microsoft.Powerpoint");
    EXPECT_EQ(keynote, keynoteAgain);
    EXPECT_EQ(std::hash<PresentationSourceMetadata>{}(keynote), std::hash<PresentationSourceMetadata>{}(keynoteAgain));
    EXPECT_FALSE(keynote == powerPoint);
    // Three inserts with two equal identifiers leave two elements. This only holds when hash and
    // equality agree.
    std::unordered_set<PresentationSourceMetadata> set{keynote, keynoteAgain, powerPoint};
    EXPECT_EQ(set.size(), 2u);
}

TEST(SlideDetailsTest, NoNotesIsEmptyTextAndNoFileIsDetailsWithoutUrl) {
    auto source = std::make_shared<SlideSource>(SlideSourceId::pid(42), nullptr);
    // The presentation details get no URL and the slide gets empty notes. The checks below show
    // both come back as empty values rather than being replaced.
    SlideDetails slide(std::make_shared<PresentationDetails>(std::nullopt), 3, "", source);
    ASSERT_NE(slide.presentationDetails(), nullptr);
    EXPECT_EQ(slide.presentationDetails()->url(), std::nullopt);
    EXPECT_EQ(slide.notes(), "");
    EXPECT_EQ(slide.number(), 3);
    EXPECT_EQ(slide.source()->identifier(), SlideSourceId::pid(42));
    // The source was built with null details, and that null is passed through unchanged.
    EXPECT_EQ(slide.source()->details(), nullptr);
}

TEST(VelmoraKeysTest, BreadcrumbPairsAreBuiltFromTheSingleKeys) {
    // Each breadcrumb constant is a tab and key pair. The last three are plain strings.
    EXPECT_EQ(VelmoraKeys::applicationName.tab, "application");
    EXPECT_EQ(VelmoraKeys::applicationName.key, "name");
    EXPECT_EQ(VelmoraKeys::applicationURL.key, "url");
    EXPECT_EQ(VelmoraKeys::presentationURL.tab, "presentation");
    EXPECT_EQ(VelmoraKeys::slideNumber.tab, "slide");
    EXPECT_EQ(VelmoraKeys::slideNumber.key, "number");
    EXPECT_EQ(VelmoraKeys::slideNotes.key, "notes");
    EXPECT_EQ(VelmoraKeys::slideDetails, "slideDetails");
    EXPECT_EQ(VelmoraKeys::slideSourceDetails, "slideSourceDetails");
    EXPECT_EQ(VelmoraKeys::presentationDetails, "presentationDetails");
}

} // namespace
} // namespace velmora
