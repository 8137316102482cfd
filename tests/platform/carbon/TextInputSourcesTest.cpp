// The current ASCII-capable layout: the built-in U.S. layout by default, replaceable by tests.
#include "platform/carbon/TextInputSources.h"

#include "platform/carbon/UsKeyLayout.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class TextInputSourcesTest : public ::testing::Test {
protected:
    void TearDown() override { TextInputSources::restoreDefault(); }
};

TEST_F(TextInputSourcesTest, DefaultIsTheUsLayoutWithData) {
    const auto source = TextInputSources::currentAsciiCapableKeyboardLayout();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->identifier(), "com.apple.keylayout.US");
    EXPECT_EQ(source->unicodeKeyLayoutData(), usKeyLayout());
}

TEST_F(TextInputSourcesTest, TestsCanRemoveOrReplaceTheLayoutAndRestoreIt) {
    TextInputSources::setCurrentAsciiCapableKeyboardLayout(nullptr);
    EXPECT_FALSE(TextInputSources::currentAsciiCapableKeyboardLayout());

    TextInputSources::setCurrentAsciiCapableKeyboardLayout(std::make_shared<InputSource>("empty", nullptr));
    const auto withoutData = TextInputSources::currentAsciiCapableKeyboardLayout();
    ASSERT_TRUE(withoutData);
    EXPECT_EQ(withoutData->identifier(), "empty");
    EXPECT_FALSE(withoutData->unicodeKeyLayoutData());

    TextInputSources::restoreDefault();
    const auto restored = TextInputSources::currentAsciiCapableKeyboardLayout();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->identifier(), "com.apple.keylayout.US");
}

} // namespace
} // namespace platform
