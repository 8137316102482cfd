// The form's field rules: what each formatter accepts, and how a judged field looks.
#include "FeedbackFormFixture.h"
#include "framework/interface/feedback/EmailFormatter.h"
#include "framework/interface/feedback/StringFormatter.h"

#include <gmock/gmock.h>

namespace velmora::testing {
namespace {

// Picks which formatter judges a case: the email one or the subject one with its five-character
// minimum.
enum class Rule { email, subject };

// One row of the table; `name` becomes the test's name and is all that is printed for it, and
// `valid` is what `getObjectValue` must return for `text`.
struct FieldCase {
    const char* name;
    Rule rule;
    std::string text;
    bool valid;
};

// Five emoji, one of them a family joined by zero-width joiners and one with a skin tone: five
// user-perceived characters in many more code points and bytes.
const std::string fiveEmoji =
    "\xF0\x9F\x98\x80"                                                  // grinning face
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"                                  // thumbs up, medium skin tone
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"  // family
    "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"                                  // flag: two regional indicators
    "\xE2\x9D\xA4\xEF\xB8\x8F";                                         // heart with variation selector

// No case is trimmed: leading or trailing spaces make an address invalid, and five spaces pass as
// a subject. "four emoji" cuts the last six bytes, the heart and its variation selector, leaving
// four perceived characters. The accented case holds eight code points but four perceived
// characters and is expected to fail, so the cases require the subject length to be counted in
// perceived characters.
const FieldCase fieldCases[] = {
    {"plain address", Rule::email, "ada@example.com", true},
    {"dots plus percent numerals", Rule::email, "ada.l0ve+poll%2@mail.example.co.uk", true},
    {"hyphenated host", Rule::email, "x@my-host.io", true},
    {"one-letter last label", Rule::email, "ada@example.c", false},
    {"no dot after at", Rule::email, "ada@localhost", false},
    {"leading space", Rule::email, " ada@example.com", false},
    {"trailing space", Rule::email, "ada@example.com ", false},
    {"empty", Rule::email, "", false},
    {"two ats", Rule::email, "ada@home@example.com", false},
    {"numeric last label", Rule::email, "ada@example.c0m", false},
    {"address inside text", Rule::email, "mail ada@example.com now", false},
    {"non-ASCII local part", Rule::email, "\xC3\xA5" "da@example.com", false},
    {"malformed UTF-8", Rule::email, "ada\xFF@example.com", false},
    {"four characters", Rule::subject, "Help", false},
    {"five characters", Rule::subject, "Hello", true},
    {"five spaces", Rule::subject, "     ", true},
    {"five emoji", Rule::subject, fiveEmoji, true},
    {"four emoji", Rule::subject, fiveEmoji.substr(0, fiveEmoji.size() - 6), false},
    {"e plus combining accent, four times", Rule::subject, "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", false},
    {"empty subject", Rule::subject, "", false},
};

// Lets GoogleTest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class FieldRuleTest : public ::testing::TestWithParam<FieldCase> {};

// The expected messages are spelled out here, so a change to either formatter's error text shows
// up as a failure in this test.
TEST_P(FieldRuleTest, FormatterJudgesTheWholeText) {
    const auto& c = GetParam();
    std::unique_ptr<platform::Formatter> formatter;
    std::string expectedError;
    if (c.rule == Rule::email) {
        formatter = std::make_unique<EmailFormatter>();
        expectedError = "The Email Address is Invalid.";
    } else {
        formatter = std::make_unique<StringFormatter>(5, SendFeedbackViewController::subjectErrorText);
        expectedError = "A subject with a minimum length of 5 characters must be entered.";
    }
    // `getObjectValue` reports validity through its return value and fills `object` on success or
    // `error` on failure.
    platform::Value object;
    std::optional<std::string> error;
    EXPECT_EQ(formatter->getObjectValue(object, c.text, error), c.valid);
    if (c.valid) {
        EXPECT_EQ(object.stringValue(), c.text);  // the text itself, untrimmed
        EXPECT_EQ(error, std::nullopt);
    } else {
        // Only the message is checked on failure; `object` may hold anything then.
        EXPECT_EQ(error, expectedError);
    }
}

// GoogleTest names may hold only letters, digits and underscores, so everything else is dropped;
// "e plus combining accent, four times" becomes "epluscombiningaccentfourtimes". The stripped
// names must stay distinct across the table.
INSTANTIATE_TEST_SUITE_P(Rules, FieldRuleTest, ::testing::ValuesIn(fieldCases),
                         [](const auto& paramInfo) {
                             std::string name;
                             for (const char* p = paramInfo.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// `string` returns text only for a string value; a number or an empty value gives nullopt.
TEST(FormatterTextTest, StringForAnObjectIsTheTextOnly) {
    EmailFormatter email;
    StringFormatter subject(5, "error");
    EXPECT_EQ(email.string(platform::Value("x")), "x");
    EXPECT_EQ(email.string(platform::Value(5)), std::nullopt);
    EXPECT_EQ(subject.string(platform::Value()), std::nullopt);
    EXPECT_EQ(std::string(EmailFormatter::pattern).size(), 46u);
    EXPECT_TRUE(email.emailTest);
}

class FeedbackFieldDisplayTest : public FeedbackFormFixture {};

// Entering "Help" (four characters) keeps the text in the field and shows the error in three
// places: label, tooltip and background. Entering a valid text clears all three again.
TEST_F(FeedbackFieldDisplayTest, InvalidFieldKeepsItsTextShowsTheErrorAndTurnsLightRedUntilCorrected) {
    open();
    auto subject = field("subject");
    auto label = element<platform::TextField>("subjectError");
    enter("subject", "Help");
    EXPECT_EQ(subject->stringValue(), "Help");
    EXPECT_EQ(label->stringValue(), SendFeedbackViewController::subjectErrorText);
    EXPECT_EQ(subject->toolTip(), SendFeedbackViewController::subjectErrorText);
    EXPECT_EQ(subject->backgroundColor(), SendFeedbackViewController::invalidFieldColor());
    EXPECT_FALSE(subject->isValid());

    enter("subject", "Help me");
    EXPECT_EQ(label->stringValue(), "");
    EXPECT_EQ(subject->toolTip(), std::nullopt);
    EXPECT_EQ(subject->backgroundColor(), platform::Color::white());
    EXPECT_TRUE(subject->isValid());
}

// `both` checks that submit and report are always enabled together and returns that shared state.
// They enable only once all three fields were judged valid, and fall back as soon as one turns
// invalid.
TEST_F(FeedbackFieldDisplayTest, SendButtonsFollowAllThreeFieldsOnceEachWasJudged) {
    open();
    const auto both = [&] {
        const bool submit = element<platform::Button>("submit")->isEnabled();
        EXPECT_EQ(element<platform::Button>("report")->isEnabled(), submit);
        return submit;
    };
    EXPECT_FALSE(both());
    enter("email", "ada@example.com");
    enter("subject", "Slides");
    EXPECT_FALSE(both());  // the description was never judged
    enter("description", "The poll did not open.");
    EXPECT_TRUE(both());
    enter("email", "ada@example");
    EXPECT_FALSE(both());
    enter("email", "ada@example.org");
    EXPECT_TRUE(both());
}

// Validity follows the error label: a label holding only white space counts as no error, while any
// other character makes the field invalid.
TEST_F(FeedbackFieldDisplayTest, ALabelShowingOnlyWhiteSpaceCountsAsNoError) {
    open();
    enter("email", "ada@example.com");
    auto email = field("email");
    element<platform::TextField>("emailError")->setStringValue(" \n\t");
    EXPECT_TRUE(email->isValid());
    element<platform::TextField>("emailError")->setStringValue(" x ");
    EXPECT_FALSE(email->isValid());
    // A field that was never judged counts as invalid.
    VerifiableTextField unjudged;
    EXPECT_FALSE(unjudged.isValid());
}

} // namespace
} // namespace velmora::testing
