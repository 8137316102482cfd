// The current ASCII-capable layout: the built-in U.S. layout by default, replaceable by tests.
#include "platform/carbon/TextInputSources.h"

#include "platform/carbon/UsKeyLayout.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

class TextInputSourcesTest : public ::testing::Test {
protected:
    // Restores the built-in layout after each test, because the current layout is process-wide and
    // a replacement would leak into later tests.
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

    // A source can exist without layout data, which differs from having no source at all.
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

TEST_F(TextInputSourcesTest, ReadersSeeAWholeLayoutWhileATestReplacesIt) {
    const auto withoutData = std::make_shared<InputSource>("empty", nullptr);
    // The writer alternates between no source and a data-less source while the main thread keeps
    // reading.
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) {
            TextInputSources::setCurrentAsciiCapableKeyboardLayout(i % 2 ? withoutData : nullptr);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        const auto source = TextInputSources::currentAsciiCapableKeyboardLayout();
        // Any source seen with layout data must be the US one, so a reader never sees one source's
        // identifier mixed with another's data.
        if (source && source->unicodeKeyLayoutData()) {
            EXPECT_EQ(source->identifier(), "com.apple.keylayout.US");
        }
    }
    writer.join();
}

} // namespace
} // namespace platform
