/*
 * Tests UrlComponents as an editable split of a URL. setPath and setQueryItems take plain text and
 * percent-encode it so reserved characters cannot change the URL's structure, while path and
 * queryItems decode it back. string and url rebuild the text, and url refuses pieces that cannot
 * form a valid URL. Built from a parsed Url, the components keep scheme, host without brackets,
 * port, decoded path, query and fragment, and string reproduces the original text.
 */
#include "platform/foundation/UrlComponents.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct PathCase {
    const char* plain;
    const char* encoded;
};

// Names each case by its plain path in test output.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.plain));
}

class UrlComponentsPathTest : public testing::TestWithParam<PathCase> {};

// Each path replaces the path of a parsed URL that has a query, and that query must follow the new
// encoded path unchanged.
TEST_P(UrlComponentsPathTest, PlainPathIsPercentEncoded) {
    const auto& c = GetParam();
    auto components = UrlComponents::parse("https://slides.example.com/old/path?x=1");
    ASSERT_TRUE(components);
    components->setPath(c.plain);
    EXPECT_EQ(components->percentEncodedPath(), c.encoded);
    EXPECT_EQ(components->path(), c.plain);
    auto url = components->url();
    ASSERT_TRUE(url) << c.plain;
    EXPECT_EQ(url->absoluteString(), std::string("https://slides.example.com") + c.encoded + "?x=1");
}

// Characters allowed in a path such as ; = , : @ ! $ & ' ( ) * + stay as they are; ? and # would
// start a query or fragment and % an escape, so they are encoded: /100% becomes /100%25, and /%41
// becomes /%2541 instead of being read as an escape.
INSTANTIATE_TEST_SUITE_P(Table, UrlComponentsPathTest,
                         testing::Values(PathCase{"/abc123", "/abc123"}, PathCase{"/ abc ", "/%20abc%20"},
                                         PathCase{"/", "/"}, PathCase{"/a/b", "/a/b"},
                                         PathCase{"/a?b", "/a%3Fb"}, PathCase{"/a#b", "/a%23b"},
                                         PathCase{"/100%", "/100%25"}, PathCase{"/%41", "/%2541"},
                                         PathCase{"/\xC3\xA9t\xC3\xA9", "/%C3%A9t%C3%A9"},
                                         PathCase{"/line\nbreak", "/line%0Abreak"},
                                         PathCase{"/a;b=c,d:e@f!$&'()*+", "/a;b=c,d:e@f!$&'()*+"},
                                         PathCase{"/[x]\"<>\\^`{|}", "/%5Bx%5D%22%3C%3E%5C%5E%60%7B%7C%7D"}));

TEST(UrlComponentsTest, QueryItemWithoutValueHasNoEqualsSign) {
    auto components = UrlComponents::parse("https://slides.example.com");
    ASSERT_TRUE(components);
    components->setPath("/abc");
    auto items = components->queryItems().value_or(std::vector<UrlQueryItem>{});
    // A std::nullopt value writes the name with no '=', unlike an empty string value, which writes
    // 'name='.
    items.push_back({"manual_poll_trigger", std::nullopt});
    components->setQueryItems(items);
    EXPECT_EQ(components->string(), "https://slides.example.com/abc?manual_poll_trigger");
    ASSERT_TRUE(components->url());
    EXPECT_EQ(components->url()->absoluteString(), "https://slides.example.com/abc?manual_poll_trigger");
}

TEST(UrlComponentsTest, QueryItemsCannotChangeTheQueryStructure) {
    UrlComponents components;
    components.setScheme("https");
    components.setHost("example.com");
    components.setPath("/");
    // &, =, + and # inside a name or value are encoded so they cannot split items or start a
    // fragment; for example b&c becomes b%26c, and space becomes %20, not +.
    std::vector<UrlQueryItem> items{{"a", "1 2"}, {"b&c", "d=e+f#g"}, {"empty", ""}, {"flag", std::nullopt}};
    components.setQueryItems(items);
    EXPECT_EQ(components.percentEncodedQuery(), "a=1%202&b%26c=d%3De%2Bf%23g&empty=&flag");
    // Decoding gives back the same items, including the difference between an empty value and an
    // absent one.
    EXPECT_EQ(components.queryItems(), items);
    auto url = components.url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "https://example.com/?a=1%202&b%26c=d%3De%2Bf%23g&empty=&flag");
}

TEST(UrlComponentsTest, NoQueryEmptyQueryAndItems) {
    auto components = *UrlComponents::parse("https://a.com/p?x=1&y");
    EXPECT_EQ(components.queryItems(), (std::vector<UrlQueryItem>{{"x", "1"}, {"y", std::nullopt}}));
    // An empty list keeps a bare '?', while nullopt removes the query entirely; queryItems then
    // gives an empty vector or no value to match.
    components.setQueryItems(std::vector<UrlQueryItem>{});
    EXPECT_EQ(components.string(), "https://a.com/p?");
    EXPECT_EQ(components.queryItems(), std::vector<UrlQueryItem>{});
    components.setQueryItems(std::nullopt);
    EXPECT_EQ(components.string(), "https://a.com/p");
    EXPECT_FALSE(components.queryItems());
}

TEST(UrlComponentsTest, KeepsThePiecesOfAParsedUrl) {
    auto url = Url::parse("https://user:pw@[::1]:8443/a%20b?q=%41#frag%20x");
    ASSERT_TRUE(url);
    // The IPv6 host loses its brackets, path, query and fragment come back decoded (%41 becomes
    // A), and string reproduces the original text.
    UrlComponents components(*url);
    EXPECT_EQ(components.scheme(), "https");
    EXPECT_EQ(components.host(), "::1");
    EXPECT_EQ(components.port(), 8443);
    EXPECT_EQ(components.path(), "/a b");
    EXPECT_EQ(components.query(), "q=A");
    EXPECT_EQ(components.fragment(), "frag x");
    EXPECT_EQ(components.string(), url->absoluteString());
}

TEST(UrlComponentsTest, BuildsFromPiecesAndRefusesInconsistentOnes) {
    UrlComponents components;
    components.setScheme("http");
    components.setHost("127.0.0.1");
    components.setPort(8080);
    components.setPath("/poll page");
    components.setFragment("a b");
    // Space in path and fragment becomes %20, and the port follows the host after ':'.
    EXPECT_EQ(components.string(), "http://127.0.0.1:8080/poll%20page#a%20b");
    ASSERT_TRUE(components.url());

    components.setPath("relative"); // a path after a host must start with "/"
    EXPECT_FALSE(components.url());

    EXPECT_FALSE(UrlComponents::parse("not a url"));
    // Empty components would build empty text, which is not a valid URL.
    EXPECT_FALSE(UrlComponents().url());
}

} // namespace
} // namespace platform
