/*
 * Runs PollSpecificationsParser over slide notes and checks the poll code it takes from between
 * `<vlm>` and `</vlm>`. It also checks the poll page URL that PollSpecifications::pollPageUrl
 * builds from that code on a fixed base. Fake extension parsers show that extensions are gathered
 * in parser order, and only when a code exists, and that each one adds a query item to the page
 * URL. Other tests cover how an event passes through extensions, and how the factory-made parser
 * carries the source identifier and the slide.
 */
#include "framework/presentation/parsing/PollSpecifications.h"
#include "framework/presentation/parsing/PollSpecificationsParser.h"
#include "framework/presentation/parsing/SpecsParserFactory.h"
#include "framework/presentation/parsing/Substring.h"
#include "framework/presentation/source/PresentationSource.h"
#include "platform/appkit/Event.h"
#include "platform/foundation/UrlComponents.h"
#include "tests/presentation/SlideFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using testing::makeSlide;

// Adds a query item and takes events when told to; records who was asked.
class FakeExtension final : public PollSpecificationsExtensionProtocol {
public:
    // With asked left null, specifications records nothing and only returns takesEvents.
    FakeExtension(std::string name, bool takesEvents, std::vector<std::string>* asked = nullptr)
        : name_(std::move(name)), takesEvents_(takesEvents), asked_(asked) {}

    // The name is recorded before the answer, so asked lists the extensions in the exact order
    // they were consulted.
    bool specifications(const PollSpecificationsProtocol&, const platform::Event&, const platform::Object*) const override {
        if (asked_) asked_->push_back(name_);
        return takesEvents_;
    }
    platform::UrlComponents modifyingUrlComponents(platform::UrlComponents components) const override {
        // A URL with no query list counts as an empty one, so each extension appends one valueless
        // item named after itself; two extensions in order give "?manual&hook".
        auto items = components.queryItems().value_or(std::vector<platform::UrlQueryItem>{});
        items.push_back({name_, std::nullopt});
        components.setQueryItems(items);
        return components;
    }

private:
    std::string name_;
    bool takesEvents_;
    std::vector<std::string>* asked_;
};

// Hands out its extension when the notes contain its marker.
class FakeExtensionParser final : public PollSpecificationsExtensionParserProtocol {
public:
    FakeExtensionParser(std::string marker, std::string name) : marker_(std::move(marker)), name_(std::move(name)) {}

    std::optional<PollSpecificationsExtensions> parseExtension(const std::string& fromNotes) const override {
        // An empty marker matches every notes text, so such a parser always yields its extension;
        // a non-empty marker must appear somewhere in the notes. Every extension made here never
        // takes events.
        if (!marker_.empty() && fromNotes.find(marker_) == std::string::npos) return std::nullopt;
        return PollSpecificationsExtensions{std::make_shared<FakeExtension>(name_, false)};
    }

private:
    std::string marker_;
    std::string name_;
};

// Only the metadata identifier matters to the tests; every other member answers empty or null,
// except screens, which returns an empty display set rather than null.
class FixedSource final : public PresentationSource {
public:
    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> currentSlide() const override { return nullptr; }
    void activatePresentation(std::shared_ptr<const SlideDetailsProtocol>, PresentationAction) const override {}
    std::shared_ptr<const DisplaySetProtocol> screens(SlideSourceId) const override {
        return std::make_shared<DisplaySet>(ClassifiedWindows{});
    }

private:
    // The factory test expects this text back as the presenterId.
    PresentationSourceMetadata metadata_{"com.microsoft.Powerpoint"};
};

const platform::Url& base() {
    // Parsed once, on first use, and kept for the whole test run; the dereference relies on the
    // literal parsing.
    static const auto url = *platform::Url::parse("https://slides.example.com");
    return url;
}

struct NotesCase {
    const char* label;
    std::string notes;
    // No value means parse must return null, and the URL fields are then not checked.
    std::optional<std::string> code;
    std::string url;  // empty when there is no code
};

// Lets gtest print a failing case by its label instead of its raw bytes, some of which are control
// characters.
void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.label; }

class PollCodeTable : public ::testing::TestWithParam<NotesCase> {};

TEST_P(PollCodeTable, CodeAndPollPage) {
    const auto& c = GetParam();
    // No extension parsers, so extensions are empty and no query items reach the page URL.
    PollSpecificationsParser parser({});
    auto specifications = parser.parse(*makeSlide(1, c.notes));
    if (!c.code) {
        EXPECT_EQ(specifications, nullptr);
        return;
    }
    ASSERT_NE(specifications, nullptr);
    // Throws std::bad_cast, failing the test, if parse returns some other specifications type.
    const auto& parsed = dynamic_cast<const PollSpecifications&>(*specifications);
    EXPECT_EQ(parsed.code(), *c.code);
    auto url = PollSpecifications::pollPageUrl(base(), parsed.code(), parsed.extensions());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.url);
    // Whatever the notes hold, the page stays on the slides service, without query or fragment.
    EXPECT_EQ(url->host(), std::optional<std::string>("slides.example.com"));
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_FALSE(url->query());
    EXPECT_FALSE(url->fragment());
}

// Tags are matched case-sensitively by their first occurrence: a close tag ahead of the first open
// tag gives no code even when a proper pair follows, and a second pair is ignored. Inside the
// code, blanks and control characters are kept. In the URL path, characters that would change the
// URL's structure (?, #, %, backslash, spaces, control bytes, non-ASCII bytes) are
// percent-encoded, while '/' and '@' stay literal.
INSTANTIATE_TEST_SUITE_P(
    Notes, PollCodeTable,
    ::testing::Values(
        NotesCase{"words before", "Ask the room <vlm>abc123</vlm>", "abc123", "https://slides.example.com/abc123"},
        NotesCase{"blanks kept", "<vlm> abc </vlm>", " abc ", "https://slides.example.com/%20abc%20"},
        NotesCase{"empty code", "<vlm></vlm>", "", "https://slides.example.com/"},
        NotesCase{"close before open", "</vlm> <vlm>abc</vlm>", std::nullopt, ""},
        NotesCase{"two pairs", "<vlm>first</vlm><vlm>second</vlm>", "first", "https://slides.example.com/first"},
        NotesCase{"only open", "<vlm>abc", std::nullopt, ""},
        NotesCase{"only close", "abc</vlm>", std::nullopt, ""},
        NotesCase{"capital tags", "<VLM>abc</VLM>", std::nullopt, ""},
        NotesCase{"malformed open tag", "<vlm</vlm>>", std::nullopt, ""},
        NotesCase{"line break kept", "<vlm>ab\ncd</vlm>", "ab\ncd", "https://slides.example.com/ab%0Acd"},
        NotesCase{"slash separates segments", "<vlm>a/b</vlm>", "a/b", "https://slides.example.com/a/b"},
        NotesCase{"query and fragment encoded", "<vlm>x?admin=1#top</vlm>", "x?admin=1#top",
                  "https://slides.example.com/x%3Fadmin=1%23top"},
        NotesCase{"percent encoded", "<vlm>100%25</vlm>", "100%25", "https://slides.example.com/100%2525"},
        NotesCase{"other origin stays a path", "<vlm>/evil.example.com/x</vlm>", "/evil.example.com/x",
                  "https://slides.example.com//evil.example.com/x"},
        NotesCase{"authority text stays a path", "<vlm>@evil.example.com</vlm>", "@evil.example.com",
                  "https://slides.example.com/@evil.example.com"},
        NotesCase{"backslash encoded", "<vlm>\\\\evil</vlm>", "\\\\evil", "https://slides.example.com/%5C%5Cevil"},
        NotesCase{"non-ASCII encoded", "<vlm>caf\xC3\xA9</vlm>", "caf\xC3\xA9", "https://slides.example.com/caf%C3%A9"},
        NotesCase{"carriage return and tab", "<vlm>a\r\tb</vlm>", "a\r\tb", "https://slides.example.com/a%0D%09b"}),
    [](const ::testing::TestParamInfo<NotesCase>& testCase) {
        std::string name = testCase.param.label;
        for (auto& c : name) {
            // Test names may hold only letters, digits and underscores, so every other byte
            // becomes '_': "close before open" becomes close_before_open. The unsigned char cast
            // keeps isalnum defined for bytes above 127.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(Substring, SuffixDirectlyAfterPrefixGivesEmptyText) {
    // Adjacent tags give an empty text, not absence; a suffix before the prefix, or empty input,
    // gives nullopt.
    EXPECT_EQ(substring("a[]b", "[", "]"), std::optional<std::string>(""));
    EXPECT_EQ(substring("a][b", "[", "]"), std::nullopt);
    EXPECT_EQ(substring("", "[", "]"), std::nullopt);
}

TEST(PollSpecificationsParser, ExtensionsInParserOrderAndOnlyWithACode) {
    // The first parser needs its marker in the notes; the second has an empty marker and matches
    // any notes.
    PollSpecificationsExtensionParsers parsers{std::make_shared<FakeExtensionParser>("<manual-trigger>", "manual"),
                                               std::make_shared<FakeExtensionParser>("", "hook")};
    PollSpecificationsParser parser(parsers);

    auto withBoth = parser.parse(*makeSlide(1, "<vlm>abc</vlm> <manual-trigger>"));
    ASSERT_NE(withBoth, nullptr);
    const auto& parsed = dynamic_cast<const PollSpecifications&>(*withBoth);
    EXPECT_EQ(parsed.extensions().size(), 2u);
    auto url = PollSpecifications::pollPageUrl(base(), parsed.code(), parsed.extensions());
    ASSERT_TRUE(url);
    // The query items follow parser order, manual before hook.
    EXPECT_EQ(url->absoluteString(), "https://slides.example.com/abc?manual&hook");

    auto hookOnly = parser.parse(*makeSlide(1, "<vlm>abc</vlm>"));
    ASSERT_NE(hookOnly, nullptr);
    // Without the marker only the always-matching parser contributes.
    EXPECT_EQ(dynamic_cast<const PollSpecifications&>(*hookOnly).extensions().size(), 1u);

    // A marker alone, even with an always-matching parser, gives no specifications, because there
    // is no code.
    EXPECT_EQ(parser.parse(*makeSlide(1, "<manual-trigger> no code")), nullptr);
}

TEST(PollSpecifications, TheFirstExtensionThatTakesAnEventHidesItFromTheRest) {
    std::vector<std::string> asked;
    // Only the second and third take events, so a walk that stops at the first taker never asks
    // the third.
    PollSpecifications specifications(
        "abc", {std::make_shared<FakeExtension>("first", false, &asked), std::make_shared<FakeExtension>("second", true, &asked),
                std::make_shared<FakeExtension>("third", true, &asked)});
    auto event = platform::Event::keyEvent(platform::EventType::keyDown, "x", 0);
    EXPECT_TRUE(specifications.respondsToEvent(*event, nullptr));
    // The first extension declines and is asked first; the second takes the event, so the third is
    // never asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"first", "second"}));

    PollSpecifications none("abc", {});
    // With no extensions nothing takes the event.
    EXPECT_FALSE(none.respondsToEvent(*event, nullptr));
}

TEST(PollSpecifications, BaseUrlPathIsReplaced) {
    auto withPath = *platform::Url::parse("http://127.0.0.1:8080/");
    auto url = PollSpecifications::pollPageUrl(withPath, "abc", {});
    ASSERT_TRUE(url);
    // The base's own "/" path does not lead to a doubled slash: the code becomes the whole path,
    // and the port is kept.
    EXPECT_EQ(url->absoluteString(), "http://127.0.0.1:8080/abc");
}

TEST(PresentationSlideSpecificationsParser, CarriesTheSourceIdentifierAndSlide) {
    // No extension parsers; the factory's parser must still find the poll code.
    auto parser = SpecsParserFactory().presentationSlideSpecificationsParser({});
    FixedSource source;
    auto slide = makeSlide(7, "<vlm>q</vlm>");
    auto result = parser->presentationSlideSpecifications(slide, source);
    ASSERT_NE(result, nullptr);
    // The identifier comes from FixedSource's metadata.
    EXPECT_EQ(result->presenterId(), "com.microsoft.Powerpoint");
    // Compares shared pointers, so the result must hold the very slide object it was given.
    EXPECT_EQ(result->slide(), slide);
    // Notes without a code give null rather than empty specifications.
    EXPECT_EQ(parser->presentationSlideSpecifications(makeSlide(7, "no poll"), source), nullptr);
}

} // namespace
} // namespace velmora
