/*
 * Checks how VelmoraError cases convert into platform errors. Three cases have registered adapters
 * that set code 101, 102 or 201 and fill in the localized texts and request details. The others
 * become code zero with an empty userInfo. Also covers the mapping from integers to codes, the
 * fixed order of the adapters, the convenience overloads ErrorHandlerProtocol offers on top of its
 * four overridable calls, and both cases of Result.
 */
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/errors/VelmoraError.h"
#include "framework/core/errors/VelmoraErrorAdapter.h"
#include "framework/core/errors/VelmoraErrorCodes.h"
#include "framework/core/errors/Result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::NSLocalizedDescriptionKey;
using platform::NSLocalizedFailureReasonErrorKey;

// Builds a request whose URL is parsed from the text, for the cases that expect a url entry.
platform::UrlRequest requestFor(const char* url) { return platform::UrlRequest(platform::Url::parse(url)); }

// Key order in userInfo is not relied on, so the keys are sorted before they are compared with a
// sorted expectation.
std::vector<std::string> sortedKeys(const platform::Dictionary& d) {
    auto keys = d.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(VelmoraErrorConversion, NoUpdaterAvailableHasCode201AndOnlyItsTexts) {
    auto error = NSError(VelmoraError::noUpdaterAvailable());
    EXPECT_EQ(error.code(), 201);
    EXPECT_EQ(sortedKeys(error.userInfo()),
              (std::vector<std::string>{NSLocalizedDescriptionKey, NSLocalizedFailureReasonErrorKey}));
    EXPECT_EQ(error.userInfo().get(NSLocalizedDescriptionKey).stringValue(),
              "There was no updater available to the user.");
    EXPECT_EQ(error.userInfo().get(NSLocalizedFailureReasonErrorKey).stringValue(),
              "There was no updater available to the user.");
}

// The url entry comes from the request, not from the response, whose own URL points elsewhere
// here. An empty request adds no url key, which leaves the description, the failure reason and
// statusCode.
TEST(VelmoraErrorConversion, ErrorResponseCarriesStatusAndTheRequestsUrl) {
    platform::HttpUrlResponse response;
    response.statusCode = 404;
    response.url = platform::Url::parse("https://elsewhere.example/redirected");

    auto withoutUrl = NSError(VelmoraError::errorResponse(response, platform::UrlRequest()));
    EXPECT_EQ(withoutUrl.code(), 102);
    EXPECT_EQ(sortedKeys(withoutUrl.userInfo()),
              (std::vector<std::string>{NSLocalizedDescriptionKey, NSLocalizedFailureReasonErrorKey, "statusCode"}));
    EXPECT_EQ(withoutUrl.userInfo().get("statusCode").intValue(), 404);

    auto withUrl = NSError(VelmoraError::errorResponse(response, requestFor("https://api.example/tickets")));
    EXPECT_EQ(withUrl.userInfo().get("url").stringValue(), "https://api.example/tickets");
    EXPECT_EQ(withUrl.userInfo().get(NSLocalizedDescriptionKey).stringValue(),
              "There was an error in the response returned from the request.");
}

TEST(VelmoraErrorConversion, NoResponseCarriesUrlOnlyWhenTheRequestHasOne) {
    auto withUrl = NSError(VelmoraError::noResponseFromRequest(requestFor("https://api.example/x")));
    EXPECT_EQ(withUrl.code(), 101);
    EXPECT_EQ(withUrl.userInfo().get("url").stringValue(), "https://api.example/x");
    EXPECT_EQ(withUrl.userInfo().get(NSLocalizedDescriptionKey).stringValue(),
              "There was no response returned from the request.");

    // A default-constructed request has no URL, so the entry is left out rather than set to an
    // empty value.
    auto withoutUrl = NSError(VelmoraError::noResponseFromRequest(platform::UrlRequest()));
    EXPECT_FALSE(withoutUrl.userInfo().contains("url"));
}

// Without an adapter the conversion still gives a non-empty domain, but code 0 and no userInfo.
// The 503 passed to the first case is not carried over.
TEST(VelmoraErrorConversion, CasesWithoutAdapterBecomeCodeZeroWithoutUserInfo) {
    for (const auto& error : {VelmoraError::freshDeskErrorWithStatusCode(503), VelmoraError::invalidFeedbackTicket(),
                              VelmoraError::freshDeskError(), VelmoraError::noFeedbackHandler()}) {
        auto converted = NSError(error);
        EXPECT_EQ(converted.code(), 0);
        EXPECT_TRUE(converted.userInfo().empty());
        EXPECT_FALSE(converted.domain().empty());
    }
}

// Only the three adapted values map to a code. Neighbours such as 103 and 200, zero and negatives
// give nullopt.
TEST(VelmoraErrorCodesTest, MadeFromIntegers) {
    EXPECT_EQ(makeVelmoraErrorCode(101), VelmoraErrorCodes::noResponseFromRequest);
    EXPECT_EQ(makeVelmoraErrorCode(102), VelmoraErrorCodes::errorResponseFromRequest);
    EXPECT_EQ(makeVelmoraErrorCode(201), VelmoraErrorCodes::noUpdaterAvailable);
    for (int raw : {0, 103, 200, -101}) EXPECT_EQ(makeVelmoraErrorCode(raw), std::nullopt) << raw;
}

// Besides the order, comparing addresses shows that a second call returns the same list rather
// than a rebuilt one.
TEST(VelmoraErrorStatics, AdaptersAreAskedInRegistrationOrder) {
    const auto& adapters = VelmoraError::adapters();
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0]->code(), VelmoraErrorCodes::noResponseFromRequest);
    EXPECT_EQ(adapters[1]->code(), VelmoraErrorCodes::errorResponseFromRequest);
    EXPECT_EQ(adapters[2]->code(), VelmoraErrorCodes::noUpdaterAvailable);
    EXPECT_EQ(&VelmoraError::adapters(), &adapters);
}

// The using-declarations keep the base class's convenience overloads visible. Declaring track and
// breadcrumb here would otherwise hide them.
class RecordingErrorHandler : public ErrorHandlerProtocol {
public:
    using ErrorHandlerProtocol::breadcrumb;
    using ErrorHandlerProtocol::track;

    MOCK_METHOD(void, track, (const platform::Error&, const std::optional<platform::Dictionary>&), (override));
    MOCK_METHOD(void, track, (const platform::Exception&), (override));
    MOCK_METHOD(void, track, (const std::string&, const std::optional<platform::Dictionary>&), (override));
    MOCK_METHOD(void, breadcrumb, (const std::string&, const std::string&, const platform::Value&), (override));
};

TEST(ErrorHandlerConveniences, ReachTheRequirements) {
    using ::testing::Eq;
    using ::testing::Property;
    RecordingErrorHandler handler;

    // Both one-argument calls must arrive at the two-argument requirement with no metadata. One
    // passes a platform error and one a VelmoraError, so the VelmoraError is converted before it
    // is forwarded.
    EXPECT_CALL(handler, track(::testing::A<const platform::Error&>(), Eq(std::nullopt))).Times(2);
    handler.track(platform::Error("d", 1));
    handler.track(VelmoraError::noUpdaterAvailable());

    EXPECT_CALL(handler, breadcrumb("slide", "number", platform::Value(4)));
    // A BreadcrumbKey is split into its tab and name strings, and the int 4 is wrapped in a
    // platform Value.
    handler.breadcrumb(BreadcrumbKey{"slide", "number"}, 4);

    platform::Dictionary meta{{"request", "x"}};
    // With metadata, the converted error keeps code 201 and the dictionary arrives as an engaged
    // optional.
    EXPECT_CALL(handler, track(::testing::Matcher<const platform::Error&>(Property(&platform::Error::code, 201)),
                               Eq(std::optional(meta))));
    handler.track(VelmoraError::noUpdaterAvailable(), meta);
}

// Each Result exposes exactly one non-null pointer, to the value or to the error, in line with
// isError.
TEST(ResultTest, HoldsEitherCase) {
    auto ok = Result<int>::result(3);
    EXPECT_FALSE(ok.isError());
    ASSERT_NE(ok.resultValue(), nullptr);
    EXPECT_EQ(*ok.resultValue(), 3);
    EXPECT_EQ(ok.errorValue(), nullptr);

    auto failed = Result<int>::error(platform::Error("d", 7));
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(failed.errorValue()->code(), 7);
    EXPECT_EQ(failed.resultValue(), nullptr);
}

} // namespace
} // namespace velmora
