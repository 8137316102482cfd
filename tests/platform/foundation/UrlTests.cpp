/*
 * Tests Url. Parsing accepts only well-formed URI references and keeps their text unchanged.
 * Accessors split an absolute URL into scheme, host, port, decoded path, query and fragment, where
 * a missing part is no value and a present but empty part is an empty string. References resolve
 * against an absolute base, file URLs encode a filesystem path and decode it back, path components
 * can be removed or appended, and equality compares the absolute text.
 */
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct ParseCase {
    const char* text;
    bool valid;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.text));
}

class UrlParseTest : public testing::TestWithParam<ParseCase> {};

// A valid input must come back byte for byte from absoluteString, so parsing does not normalize
// case or escapes.
TEST_P(UrlParseTest, AcceptsOnlyUriReferences) {
    const auto& c = GetParam();
    auto url = Url::parse(c.text);
    EXPECT_EQ(url.has_value(), c.valid) << c.text;
    if (url) {
        EXPECT_EQ(url->absoluteString(), c.text); // kept as written
    }
}

// Relative paths, a bare query or fragment, a scheme without '//', IPv6 hosts and user info are
// valid; spaces, tabs, leading whitespace, raw non-ASCII bytes, < > { } and '"', a second '#', an
// unclosed bracket and % without two hex digits are not.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlParseTest,
    testing::Values(
        ParseCase{"https://example.com", true}, ParseCase{"https://example.com/a/b?x=1&y#frag", true},
        ParseCase{"HTTP://Example.COM:8080/", true}, ParseCase{"mailto:someone@example.com", true},
        ParseCase{"relative/path", true}, ParseCase{"/absolute/path", true}, ParseCase{"?query", true},
        ParseCase{"#fragment", true}, ParseCase{"http://[::1]:8080/x", true},
        ParseCase{"file:///tmp/a%20b", true}, ParseCase{"https://user:pw@host/", true},
        // not URI references
        ParseCase{"", false}, ParseCase{"has space", false}, ParseCase{"https://example.com/a b", false},
        ParseCase{" https://example.com", false}, ParseCase{"https://example.com/%zz", false},
        ParseCase{"https://example.com/%2", false}, ParseCase{"https://example.com/\xC3\xA9", false},
        ParseCase{"https://example.com/<x>", false}, ParseCase{"https://example.com/{x}", false},
        ParseCase{"http://[::1/", false}, ParseCase{"https://example.com/\"q\"", false},
        ParseCase{"https://exa\tmple.com", false}, ParseCase{"https://example.com#a#b", false}));

TEST(UrlTest, PartsOfAnAbsoluteUrl) {
    // scheme is lowercased while host keeps its case; path is decoded and loses its trailing
    // slash, percentEncodedPath keeps both, and query stays encoded.
    auto url = Url::parse("HTTPS://user@Example.com:8443/a%20b/c/?x=1&y=%20#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/a b/c"); // decoded, trailing "/" dropped
    EXPECT_EQ(url->percentEncodedPath(), "/a%20b/c/");
    EXPECT_EQ(url->query(), "x=1&y=%20");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_FALSE(url->isFileUrl());
    // The trailing '/' is not a component, so the last one is c.
    EXPECT_EQ(url->lastPathComponent(), "c");
}

TEST(UrlTest, MissingPartsAreNoneAndEmptyPartsAreEmpty) {
    auto bare = Url::parse("https://example.com");
    ASSERT_TRUE(bare);
    // With nothing after the host, path is empty rather than '/'.
    EXPECT_EQ(bare->path(), "");
    EXPECT_FALSE(bare->port());
    EXPECT_FALSE(bare->query());
    EXPECT_FALSE(bare->fragment());

    // Each separator that is present with nothing after it gives an empty string, not no value.
    auto empty = Url::parse("https://example.com/?#");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->path(), "/");
    EXPECT_EQ(empty->query(), "");
    EXPECT_EQ(empty->fragment(), "");

    auto mail = Url::parse("mailto:a@b.c");
    ASSERT_TRUE(mail);
    // Without '//' there is no authority, so host is none and everything after the colon is the
    // path.
    EXPECT_FALSE(mail->host());
    EXPECT_EQ(mail->path(), "a@b.c");

    auto ipv6 = Url::parse("http://[::1]:80/");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host(), "::1");
    EXPECT_EQ(ipv6->port(), 80);
}

TEST(UrlTest, EqualityIsByAbsoluteText) {
    EXPECT_EQ(*Url::parse("https://a.com/x"), *Url::parse("https://a.com/x"));
    EXPECT_NE(*Url::parse("https://a.com/x"), *Url::parse("https://a.com/x/"));
    // Comparison is on the text, so a trailing slash or a different scheme case makes two URLs
    // unequal.
    EXPECT_NE(*Url::parse("https://a.com/x"), *Url::parse("HTTPS://a.com/x"));
}

struct ResolveCase {
    const char* reference;
    const char* expected; // nullptr: none
};

void PrintTo(const ResolveCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.reference));
}

class UrlResolveTest : public testing::TestWithParam<ResolveCase> {};

// The examples of RFC 3986 section 5.4 against its base.
TEST_P(UrlResolveTest, ResolvesAgainstBase) {
    const auto& c = GetParam();
    // The base path is /b/c/d;p with query q; each reference replaces only what it specifies, e.g.
    // ../g merges to /b/c/../g and collapses to /b/g, and a reference that does not parse gives no
    // value.
    auto base = Url::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    auto url = Url::parse(c.reference, *base);
    if (!c.expected) {
        EXPECT_FALSE(url) << c.reference;
        return;
    }
    ASSERT_TRUE(url) << c.reference;
    EXPECT_EQ(url->absoluteString(), c.expected) << c.reference;
}

// Climbing above the root stops there, so ../../../g gives /g, and a reference with its own scheme
// ignores the base.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlResolveTest,
    testing::Values(ResolveCase{"g", "http://a/b/c/g"}, ResolveCase{"./g", "http://a/b/c/g"},
                    ResolveCase{"g/", "http://a/b/c/g/"}, ResolveCase{"/g", "http://a/g"},
                    ResolveCase{"//g", "http://g"}, ResolveCase{"?y", "http://a/b/c/d;p?y"},
                    ResolveCase{"g?y", "http://a/b/c/g?y"}, ResolveCase{"#s", "http://a/b/c/d;p?q#s"},
                    ResolveCase{"../g", "http://a/b/g"}, ResolveCase{"../..", "http://a/"},
                    ResolveCase{"../../../g", "http://a/g"},
                    ResolveCase{"https://other.org/x", "https://other.org/x"},
                    ResolveCase{"bad path", nullptr}, ResolveCase{"%zz", nullptr}));

TEST(UrlTest, RelativeBaseResolvesNothing) {
    auto base = Url::parse("relative/base");
    ASSERT_TRUE(base);
    // Resolving needs a base with a scheme, so a relative base gives no value.
    EXPECT_FALSE(Url::parse("g", *base));
}

struct FileCase {
    const char* path;
    bool directory;
    const char* expected;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.path));
}

class FileUrlTest : public testing::TestWithParam<FileCase> {};

TEST_P(FileUrlTest, EncodesPathAndDecodesItBack) {
    const auto& c = GetParam();
    Url url = Url::fileUrl(c.path, c.directory);
    EXPECT_EQ(url.absoluteString(), c.expected);
    EXPECT_TRUE(url.isFileUrl());
    EXPECT_TRUE(Url::parse(url.absoluteString())) << "a file URL is a valid URL";
    std::string path = c.path;
    // The expected path drops a trailing slash unless the whole path is '/', matching how path
    // reports directories.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    EXPECT_EQ(url.path(), path);
}

// %, # and ? in a file name are encoded so they stay part of the path, giving c%25d%23e%3F.txt for
// c%d#e?.txt; directory URLs end in '/' whether or not the given path did.
INSTANTIATE_TEST_SUITE_P(
    Table, FileUrlTest,
    testing::Values(FileCase{"/tmp/file.txt", false, "file:///tmp/file.txt"},
                    FileCase{"/tmp/a b/c%d#e?.txt", false, "file:///tmp/a%20b/c%25d%23e%3F.txt"},
                    FileCase{"/tmp/\xC3\xA9t\xC3\xA9", false, "file:///tmp/%C3%A9t%C3%A9"},
                    FileCase{"/tmp/dir", true, "file:///tmp/dir/"},
                    FileCase{"/tmp/dir/", true, "file:///tmp/dir/"}, FileCase{"/", true, "file:///"}));

TEST(UrlTest, RelativeFilePathStartsAtCurrentDirectory) {
    // A relative path is made absolute from the current directory, so path starts with '/' and the
    // name remains the last component.
    Url url = Url::fileUrl("some file");
    EXPECT_EQ(url.lastPathComponent(), "some file");
    EXPECT_EQ(url.path().front(), '/');
}

TEST(UrlTest, PathComponentEditing) {
    auto url = *Url::parse("https://a.com/x/y?q=1");
    // Removing a component leaves a trailing '/' and keeps the query; at the root the URL stays
    // unchanged.
    EXPECT_EQ(url.deletingLastPathComponent().absoluteString(), "https://a.com/x/?q=1");
    EXPECT_EQ(url.deletingLastPathComponent().deletingLastPathComponent().absoluteString(),
              "https://a.com/?q=1");
    EXPECT_EQ(Url::parse("https://a.com/")->deletingLastPathComponent().absoluteString(), "https://a.com/");
    // Appending encodes the new component and adds '/' only where needed: a URL with no path gains
    // /z, and a directory URL's trailing slash is not doubled.
    EXPECT_EQ(url.appendingPathComponent("a b").absoluteString(), "https://a.com/x/y/a%20b?q=1");
    EXPECT_EQ(Url::parse("https://a.com")->appendingPathComponent("z").absoluteString(), "https://a.com/z");
    EXPECT_EQ(Url::fileUrl("/tmp/", true).appendingPathComponent("f.html").absoluteString(),
              "file:///tmp/f.html");
    // The last component of the root path is '/' itself.
    EXPECT_EQ(Url::fileUrl("/").lastPathComponent(), "/");
}

} // namespace
} // namespace platform
