#pragma once
// Puts the built-in U.S. layout back after a test that replaced the current keyboard layout.
#include "platform/carbon/TextInputSources.h"

#include <gtest/gtest.h>

namespace velmora {

class KeyboardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { platform::TextInputSources::restoreDefault(); }
    void TearDown() override { platform::TextInputSources::restoreDefault(); }

    static void useLayout(std::shared_ptr<const platform::UnicodeKeyLayout> data) {
        platform::TextInputSources::setCurrentAsciiCapableKeyboardLayout(
            std::make_shared<platform::InputSource>("test", std::move(data)));
    }
    static void removeLayout() { platform::TextInputSources::setCurrentAsciiCapableKeyboardLayout(nullptr); }
};

} // namespace velmora
