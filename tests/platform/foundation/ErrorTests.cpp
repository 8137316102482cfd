#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

struct Request : Object {};

TEST(ErrorTest, PartsAndLocalizedTexts) {
    Error error(
        "com.velmora.app", 201,
        Dictionary{{NSLocalizedDescriptionKey, "There was no updater available to the user."},
                   {NSLocalizedFailureReasonErrorKey, "There was no updater available to the user."}});
    EXPECT_EQ(error.domain(), "com.velmora.app");
    EXPECT_EQ(error.code(), 201);
    EXPECT_EQ(error.localizedDescription(), "There was no updater available to the user.");
    EXPECT_EQ(error.localizedFailureReason(), "There was no updater available to the user.");
    EXPECT_EQ(error.description(),
              "Error Domain=com.velmora.app Code=201 \"There was no updater available to the user.\" "
              "UserInfo={NSLocalizedDescription=There was no updater available to the user., "
              "NSLocalizedFailureReason=There was no updater available to the user.}");

    Error bare("com.velmora.app", 0);
    EXPECT_EQ(bare.localizedDescription(),
              "The operation couldn\u2019t be completed. (com.velmora.app error 0.)");
    EXPECT_FALSE(bare.localizedFailureReason());
    EXPECT_EQ(bare.description(), "Error Domain=com.velmora.app Code=0 \"The operation couldn\u2019t be "
                                  "completed. (com.velmora.app error "
                                  "0.)\"");
}

TEST(ErrorTest, CanBeThrownAndStoredAsAnObject) {
    try {
        throw Error("com.velmora.app", 0);
    } catch (const std::exception& caught) {
        EXPECT_EQ(std::string(caught.what()), Error("com.velmora.app", 0).description());
    }
    Value stored(std::make_shared<Error>(NSURLErrorDomain, -999));
    ASSERT_TRUE(stored.objectAs<Error>());
    EXPECT_EQ(stored.objectAs<Error>()->code(), -999);
}

struct EntryCase {
    const char* key;
    Value value;
    bool shown;
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.key));
}

class ErrorDescriptionTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ErrorDescriptionTest, NeverShowsHeadersOrCredentials) {
    const auto& c = GetParam();
    Error error("com.velmora.app", 102, Dictionary{{"statusCode", 404}, {c.key, c.value}});
    std::string description = error.description();
    EXPECT_NE(description.find("statusCode=404"), std::string::npos) << description;
    EXPECT_EQ(description.find(std::string(c.key) + "=") != std::string::npos, c.shown) << description;
    if (!c.shown) {
        EXPECT_EQ(description.find("s3cr3t"), std::string::npos) << description;
        EXPECT_EQ(std::string(error.what()).find("s3cr3t"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorDescriptionTest,
    testing::Values(
        // by key
        EntryCase{"allHTTPHeaderFields", Dictionary{{"X-Trace", "s3cr3t"}}, false},
        EntryCase{"requestHeaders", "s3cr3t", false}, EntryCase{"Authorization", "s3cr3t", false},
        EntryCase{"proxy-authorization", "s3cr3t", false}, EntryCase{"api_key", "s3cr3t", false},
        EntryCase{"X-API-Key", "s3cr3t", false}, EntryCase{"helpdeskApiKey", "s3cr3t", false},
        EntryCase{"password", "s3cr3t", false}, EntryCase{"credentials", "s3cr3t", false},
        EntryCase{"Cookie", "s3cr3t", false}, EntryCase{"client_secret", "s3cr3t", false},
        EntryCase{"accessToken", "s3cr3t", false},
        // by value
        EntryCase{"note", "Basic czNjcjN0Om9r s3cr3t", false}, EntryCase{"note", "  bearer s3cr3t", false},
        EntryCase{"note", "Digest username=s3cr3t", false},
        EntryCase{"url", "https://user:s3cr3t@example.com/x", false},
        EntryCase{"url", *Url::parse("https://user:s3cr3t@example.com/x"), false},
        // kept
        EntryCase{"url", "https://example.com/x?q=1@2", true},
        EntryCase{"url", *Url::parse("https://example.com/"), true},
        EntryCase{"note", "basically fine", true}, EntryCase{"request", std::make_shared<Request>(), true}),
    [](const auto& testCase) { return std::to_string(testCase.index); });

TEST(ErrorTest, NestedEntriesAreFilteredTheSameWay) {
    Error error("com.velmora.app", 102,
                Dictionary{{"request", Dictionary{{"url", "https://example.com/api"},
                                                  {"headers", Dictionary{{"Authorization", "s3cr3t"}}},
                                                  {"list", Array{Value("Bearer s3cr3t"), Value("kept")}}}}});
    std::string description = error.description();
    EXPECT_EQ(description.find("s3cr3t"), std::string::npos) << description;
    EXPECT_NE(description.find("https://example.com/api"), std::string::npos) << description;
    EXPECT_NE(description.find("kept"), std::string::npos) << description;
}

TEST(ErrorTest, SensitiveLocalizedDescriptionIsReplacedByTheGenericOne) {
    Error error("d", 1, Dictionary{{NSLocalizedDescriptionKey, "Bearer s3cr3t"}});
    EXPECT_EQ(error.description().find("s3cr3t"), std::string::npos);
    EXPECT_NE(error.description().find("(d error 1.)"), std::string::npos);
}

TEST(ExceptionTest, PartsAndDescription) {
    Exception exception("NSInvalidArgumentException", "bad argument", Dictionary{{"k", 1}});
    EXPECT_EQ(exception.name(), "NSInvalidArgumentException");
    EXPECT_EQ(exception.reason(), "bad argument");
    EXPECT_EQ(exception.userInfo().get("k"), Value(1));
    EXPECT_EQ(exception.description(), "bad argument");
    EXPECT_STREQ(exception.what(), "bad argument");
}

TEST(ExceptionTest, UncaughtExceptionHandlerHook) {
    EXPECT_FALSE(uncaughtExceptionHandler());
    std::vector<std::string> reported;
    setUncaughtExceptionHandler([&](const Exception& exception) { reported.push_back(exception.reason()); });
    std::thread reader([] {
        if (auto handler = uncaughtExceptionHandler()) handler(Exception("N", "from another thread"));
    });
    reader.join();
    ASSERT_TRUE(uncaughtExceptionHandler());
    uncaughtExceptionHandler()(Exception("N", "escaped"));
    EXPECT_EQ(reported, (std::vector<std::string>{"from another thread", "escaped"}));
    setUncaughtExceptionHandler(nullptr);
    EXPECT_FALSE(uncaughtExceptionHandler());
}

} // namespace
} // namespace platform
