// The helpdesk client against a loopback helpdesk on the manual dispatch backend: what reaches
// the server, what each reply means, and the posts that are refused before any request.
#include "HelpdeskServer.h"

#include "framework/core/errors/VelmoraError.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicketResult.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using TicketResult = Result<std::shared_ptr<FeedbackTicketResultProtocol>>;

// Counts every completion and keeps the last result, so a test can tell one completion from
// several; an empty result means the callback never ran.
struct Outcome {
    int completions = 0;
    std::optional<TicketResult> result;
};

// Builds a user-initiated ticket with a fixed subject and email. The application becomes the
// optional presentation_application custom field, and description lets a test pass text that
// cannot be encoded.
FreshdeskFeedbackTicket ticket(std::optional<std::string> application = std::nullopt,
                               std::string description = "It froze") {
    return FreshdeskFeedbackTicket(std::move(description), "Help", "user@example.com",
                                   ApplicationDetails(std::move(application), FeedbackMode::userInitiated));
}

// A ticket protocol type other than FreshdeskFeedbackTicket, with empty JSON; the last test uses
// it to show that post refuses it by throwing.
class OtherTicket final : public FeedbackTicketProtocol {
public:
    platform::Dictionary jsonValue() const override { return {}; }
};

class FreshdeskFeedbackHandlerTest : public ::testing::Test {
protected:
    // With the manual backend the tests drain the queues themselves with runUntilIdle, which is
    // how they can check that nothing completes before that call.
    void SetUp() override {
        platform::dispatch::useManualBackend();
        session = platform::UrlSession::make(platform::DispatchQueue::main());
    }

    // An empty host means the loopback server's origin; any other host is used as given, which
    // lets the refusal test name hosts the server never serves. Every handler built here shares
    // the fixture's session.
    FreshdeskFeedbackHandler handler(std::string key, std::string host = "") {
        return FreshdeskFeedbackHandler(std::make_shared<const JsonEncoder>(),
                                        HelpdeskSettings{host.empty() ? server.origin() : host, std::move(key)},
                                        session);
    }

    // Each completion bumps the count and overwrites the result. The lambda holds outcome by
    // reference, so outcome must outlive the run that delivers the completion; the returned
    // request is what the cancel tests use.
    std::shared_ptr<FeedbackTicketRequestProtocol> post(FreshdeskFeedbackHandler& client,
                                                        const FeedbackTicketProtocol& value, Outcome& outcome) {
        return client.post(value, [&outcome](TicketResult result) {
            ++outcome.completions;
            outcome.result = std::move(result);
        });
    }

    testing::HelpdeskServer server;
    std::shared_ptr<platform::UrlSession> session;
};

TEST_F(FreshdeskFeedbackHandlerTest, PostsTheTicketJsonWithBasicCredentials) {
    // 21, 7 and 8 bytes of credentials: no padding, "==" and "=".
    const std::pair<std::string, std::string> keys[] = {{"abcdefghijklmnopqrs", "YWJjZGVmZ2hpamtsbW5vcHFyczpY"},
                                                        {"abcde", "YWJjZGU6WA=="},
                                                        {"abcdef", "YWJjZGVmOlg="}};
    Outcome outcomes[3];
    for (int i = 0; i < 3; ++i) {
        auto client = handler(keys[i].first);
        // Only the first post carries an application, so its body is the one expected to have four
        // custom fields.
        post(client, ticket(i == 0 ? std::optional<std::string>("Keynote") : std::nullopt), outcomes[i]);
    }
    // All three posts are queued before anything runs; they are carried out and completed here.
    platform::dispatch::runUntilIdle();

    const auto received = server.received();
    // Exactly one request per post: no retries or duplicates reach the server.
    ASSERT_EQ(received.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcomes[i].completions, 1);
        ASSERT_TRUE(outcomes[i].result && outcomes[i].result->resultValue());
        // The success value must be the Freshdesk result type, not merely some result protocol.
        EXPECT_NE(std::dynamic_pointer_cast<FreshdeskFeedbackTicketResult>(*outcomes[i].result->resultValue()), nullptr);
        // The server may take the three in any order; each key appears once.
        const auto match = std::find_if(received.begin(), received.end(),
                                        [&](const auto& r) { return r.authorization == "Basic " + keys[i].second; });
        // Streaming the key makes a failure name the credential that did not arrive.
        ASSERT_NE(match, received.end()) << keys[i].first;
        EXPECT_EQ(match->method, "POST");
        EXPECT_EQ(match->path, "/api/v2/tickets");
        EXPECT_EQ(match->contentType, "application/json");

        const auto json = nlohmann::json::parse(match->body);
        // Nine members: the three given fields, the five fixed defaults and custom_fields, and
        // nothing else.
        EXPECT_EQ(json.size(), 9u);
        EXPECT_EQ(json["description"], "It froze");
        EXPECT_EQ(json["subject"], "Help");
        EXPECT_EQ(json["email"], "user@example.com");
        // The value is above 2^32, so it must stay a JSON integer of 64 bits; a narrowed or
        // floating-point encoding fails here.
        EXPECT_TRUE(json["product_id"].is_number_integer());
        EXPECT_EQ(json["product_id"].get<std::int64_t>(), 5000008094);
        EXPECT_EQ(json["priority"], 1);
        EXPECT_EQ(json["status"], 2);
        EXPECT_EQ(json["source"], 2);
        EXPECT_EQ(json["type"], "Mac App Feedback");
        const auto& fields = json["custom_fields"];
        ASSERT_TRUE(fields.is_object());
        // The credential identifies which post this body came from, since arrival order is not
        // fixed.
        const bool withApplication = match->authorization == "Basic " + keys[0].second;
        // Four custom fields with an application, three without: the absent application is left
        // out, not sent as null, since a null member would still count.
        EXPECT_EQ(fields.size(), withApplication ? 4u : 3u);
        if (withApplication) {
            EXPECT_EQ(fields["presentation_application"], "Keynote");
        }
        // The versions come from the running app, so only their type is checked here.
        EXPECT_TRUE(fields["application_version_short"].is_string());
        EXPECT_TRUE(fields["application_version"].is_string());
        EXPECT_EQ(fields["mac_app_feedback_origin"], "Submitted by User (via App)");
    }
}

TEST_F(FreshdeskFeedbackHandlerTest, ReplyStatusesAndMissingRepliesMapToResultOrError) {
    // The domain of the handler's own failures, taken from the framework error so the table does
    // not hard-code it.
    const auto domain = NSError(VelmoraError::freshDeskError()).domain();
    // A transport failure as the session could report it; the handler must pass it on unchanged.
    const platform::Error refused(platform::NSURLErrorDomain, platform::UrlErrorCode::cannotConnectToHost);
    // A bare response carrying only a status code, for the rows that call outcome directly.
    const auto reply = [](std::int64_t status) {
        platform::HttpUrlResponse response;
        response.statusCode = status;
        return response;
    };
    // Served rows set servedStatus and leave data, response and error empty; direct rows leave it
    // 0 and fill those three as the arguments to outcome.
    struct Row {
        const char* what;
        int servedStatus;  // 0: the outcome is given directly, as the transport would hand it on
        std::optional<std::string> data;
        std::optional<platform::HttpUrlResponse> response;
        std::optional<platform::Error> error;
        bool isResult;
        std::string errorDomain;
        std::int64_t errorCode;
    };
    // Any status from 200 to 299 succeeds, including an empty 204; any other status, missing data
    // or a missing response becomes the helpdesk error with code 0, while a transport error keeps
    // its own domain and code.
    const Row rows[] = {
        {"200", 200, {}, {}, {}, true, "", 0},
        {"201", 201, {}, {}, {}, true, "", 0},
        {"204 without data", 204, {}, {}, {}, true, "", 0},
        {"299", 299, {}, {}, {}, true, "", 0},
        // An HTTP/1.1 client takes 1xx as interim, so 199 cannot come from the loopback server.
        {"199", 0, std::string(), reply(199), {}, false, domain, 0},
        {"300", 300, {}, {}, {}, false, domain, 0},
        {"302 is not followed", 302, {}, {}, {}, false, domain, 0},
        {"400", 400, {}, {}, {}, false, domain, 0},
        {"500", 500, {}, {}, {}, false, domain, 0},
        {"no data", 0, std::nullopt, reply(200), {}, false, domain, 0},
        {"no response", 0, std::string("{}"), std::nullopt, {}, false, domain, 0},
        {"transport error", 0, {}, {}, refused, false, platform::NSURLErrorDomain, refused.code()},
    };
    // One handler serves every row, so each reply is judged on its own and not by what earlier
    // posts received.
    auto client = handler("abcdefghijklmnopqrs");
    for (const auto& row : rows) {
        std::optional<TicketResult> result;
        if (row.servedStatus) {
            // status is atomic on the server; setting it before the post decides what the server
            // thread answers.
            server.status = row.servedStatus;
            Outcome outcome;
            post(client, ticket(), outcome);
            // Each post runs to completion before the next row changes the status.
            platform::dispatch::runUntilIdle();
            EXPECT_EQ(outcome.completions, 1) << row.what;
            result = outcome.result;
        } else {
            // Called on the class with no request, so these rows test only the mapping of data,
            // response and error.
            result = FreshdeskFeedbackHandler::outcome(row.data, row.response, row.error);
        }
        ASSERT_TRUE(result) << row.what;
        EXPECT_EQ(!result->isError(), row.isResult) << row.what;
        if (const auto* error = result->errorValue()) {
            EXPECT_EQ(error->domain(), row.errorDomain) << row.what;
            EXPECT_EQ(error->code(), row.errorCode) << row.what;
            // A transport error may carry its own userInfo; the handler's own errors must carry
            // none.
            EXPECT_TRUE(row.error || error->userInfo().empty()) << row.what;
        }
    }
    // Every served row reached the tickets endpoint once; the redirect target never.
    for (const auto& received : server.received()) EXPECT_EQ(received.path, "/api/v2/tickets");
    // Eight rows are served (200, 201, 204, 299, 300, 302, 400, 500); the four direct rows send
    // nothing.
    EXPECT_EQ(server.received().size(), 8u);
}

TEST_F(FreshdeskFeedbackHandlerTest, CancelBeforeTheLoadRunsGivesOneCancelledCompletion) {
    auto client = handler("abcdefghijklmnopqrs");
    Outcome outcome;
    auto request = post(client, ticket(), outcome);
    // Cancelled before the queue runs, so the load never starts; the second cancel must change
    // nothing.
    request->cancel();
    request->cancel();
    platform::dispatch::runUntilIdle();
    // A cancel after the completion has been delivered must not deliver again.
    request->cancel();
    platform::dispatch::runUntilIdle();

    // Three cancels, still one completion.
    EXPECT_EQ(outcome.completions, 1);
    ASSERT_TRUE(outcome.result && outcome.result->errorValue());
    // Only the code is checked: it is the URL cancelled code, not a helpdesk error.
    EXPECT_EQ(outcome.result->errorValue()->code(), platform::UrlErrorCode::cancelled);
}

TEST_F(FreshdeskFeedbackHandlerTest, UnsafePostsMakeNoRequestAndCompleteOnceOnTheErrorSide) {
    struct Row {
        const char* what;
        std::string key;
        std::string host;
        std::int64_t code;
    };
    // The empty key fails with its own code before any URL check. Plain http to a non-loopback
    // host and any other scheme are refused as insecure, while credentials in the URL or an empty
    // host give badUrl.
    const Row rows[] = {
        {"empty key", "", "", -1013},
        {"plain http elsewhere", "abcdefghijklmnopqrs", "http://helpdesk.example.com", platform::UrlErrorCode::insecureConnectionRefused},
        {"other scheme", "abcdefghijklmnopqrs", "ftp://127.0.0.1", platform::UrlErrorCode::insecureConnectionRefused},
        {"credentials in the host", "abcdefghijklmnopqrs", "https://user:pw@helpdesk.example.com", platform::UrlErrorCode::badUrl},
        {"no host", "abcdefghijklmnopqrs", "https://", platform::UrlErrorCode::badUrl},
    };
    for (const auto& row : rows) {
        // A fresh handler per row, since key and host are fixed when the handler is built.
        auto client = handler(row.key, row.host);
        Outcome outcome;
        auto request = post(client, ticket(), outcome);
        EXPECT_EQ(outcome.completions, 0) << row.what << ": never on the caller's stack";
        // Cancelling a post that was already refused must neither replace its error nor add a
        // second completion.
        request->cancel();
        platform::dispatch::runUntilIdle();
        EXPECT_EQ(outcome.completions, 1) << row.what;
        ASSERT_TRUE(outcome.result && outcome.result->errorValue()) << row.what;
        EXPECT_EQ(outcome.result->errorValue()->code(), row.code) << row.what;
        // The key must not appear in the error text.
        EXPECT_EQ(outcome.result->errorValue()->description().find("abcdefghijklmnopqrs"), std::string::npos);
    }
    // None of the refused posts reached the server.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(FreshdeskFeedbackHandlerTest, TicketThatCannotBeEncodedIsNotSentAndCompletesWithTheEncodingError) {
    auto client = handler("abcdefghijklmnopqrs");
    Outcome outcome;
    // \xC3 starts a two-byte UTF-8 sequence with nothing after it, so the description is invalid
    // UTF-8 and encoding fails.
    post(client, ticket(std::nullopt, "caf\xC3"), outcome);
    EXPECT_EQ(outcome.completions, 0) << "never on the caller's stack";
    platform::dispatch::runUntilIdle();

    // The caller reports it; the client itself does not (that would make two reports of one failure).
    EXPECT_EQ(outcome.completions, 1);
    ASSERT_TRUE(outcome.result && outcome.result->errorValue());
    // The encoder's own code is passed through unchanged; the ticket test shows the encoder gives
    // this code.
    EXPECT_EQ(outcome.result->errorValue()->code(), 4866);
    // Encoding comes before any request, so nothing reached the server.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(FreshdeskFeedbackHandlerTest, TicketOfAnotherTypeThrowsAndStartsNothing) {
    auto client = handler("abcdefghijklmnopqrs");
    Outcome outcome;
    try {
        // post throws at once for a ticket that is not a FreshdeskFeedbackTicket.
        post(client, OtherTicket(), outcome);
        ADD_FAILURE() << "no throw";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.domain(), NSError(VelmoraError::invalidFeedbackTicket()).domain());
        // The thrown error is the framework's invalidFeedbackTicket error, with code 0.
        EXPECT_EQ(error.code(), 0);
    }
    // Draining the queue after the throw shows that no completion was queued.
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_TRUE(server.received().empty());
}

} // namespace
} // namespace velmora
