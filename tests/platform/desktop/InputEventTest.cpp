// Named keys become the platform's key events.
#include "platform/desktop/InputEvent.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
namespace {

// A named key, the character and key code it must produce, the description it must have, and
// modifier bits that must be among the event's flags.
struct KeyCase {
    const char* name;
    char32_t character;
    std::uint16_t keyCode;
    std::uint64_t modifiers;  // must be set
    const char* description;
};

// Prints only the key name, so a failing case is easy to spot in the output.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class NamedKeyTest : public ::testing::TestWithParam<KeyCase> {};

// key() gives an optional key-down event. The modifier check is a subset test: the event may carry
// more flags than the case lists, and only the listed ones must be present.
TEST_P(NamedKeyTest, MapsToCharacterKeyCodeAndModifiers) {
    const auto& c = GetParam();
    auto event = InputEvent::key(c.name);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, InputEvent::Type::keyDown);
    EXPECT_EQ(event->keyCharacter(), c.character);
    EXPECT_EQ(event->keyCode, c.keyCode);
    EXPECT_EQ(event->modifierFlags & c.modifiers, c.modifiers);
    EXPECT_EQ(event->description(), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NamedKeyTest,
    ::testing::Values(KeyCase{"right", 0xF703, 124, InputEvent::functionKey, "right arrow"},
                      KeyCase{"left", 0xF702, 123, InputEvent::functionKey, "left arrow"},
                      KeyCase{"pageDown", 0xF72D, 121, InputEvent::functionKey, "page down"},
                      KeyCase{"pageUp", 0xF72C, 116, InputEvent::functionKey, "page up"},
                      KeyCase{"escape", 0x1B, 53, 0, "escape"},
                      KeyCase{"space", U' ', 49, 0, "space"},
                      KeyCase{"shift+right", 0xF703, 124, InputEvent::shiftKey, "shift+right arrow"},
                      KeyCase{"a", U'a', 0, 0, "key 'a'"},
                      KeyCase{"command+q", U'q', 12, InputEvent::commandKey, "command+key 'q'"}));

// An upper-case letter sets the shift flag. It keeps "A" in characters but reports "a" ignoring
// modifiers.
TEST(InputEventTest, ShiftedLetterKeepsItsUnshiftedKey) {
    auto event = InputEvent::key("A");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->characters, "A");
    EXPECT_EQ(event->charactersIgnoringModifiers, "a");
    EXPECT_TRUE(event->modifierFlags & InputEvent::shiftKey);
}

// Nothing is made for a name key() does not know, an unknown modifier prefix, an empty name, or a
// requested type that is not a key type.
TEST(InputEventTest, UnknownNamesAndModifiersGiveNothing) {
    EXPECT_FALSE(InputEvent::key("rightarrow"));
    EXPECT_FALSE(InputEvent::key("hyper+right"));
    EXPECT_FALSE(InputEvent::key(""));
    // The second argument picks the event type; a mouse type cannot carry a key.
    EXPECT_FALSE(InputEvent::key("right", InputEvent::Type::leftMouseDown));
}

// mouseDown takes the type, the point and the window number. keyCharacter() is empty for it, and
// the description names the button and the point.
TEST(InputEventTest, MouseEventsHaveNoKeyCharacter) {
    auto click = InputEvent::mouseDown(InputEvent::Type::rightMouseDown, {10, 20}, 7);
    EXPECT_EQ(static_cast<int>(click.type), 3);
    EXPECT_FALSE(click.keyCharacter());
    EXPECT_EQ(click.description(), "right click at (10, 20)");
    EXPECT_EQ(click.windowNumber, 7u);
}

}  // namespace
}  // namespace platform
