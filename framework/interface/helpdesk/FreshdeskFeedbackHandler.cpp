/*
 * Sends a Freshdesk ticket as an authenticated JSON POST. post checks the ticket's type, derives
 * the tickets URL from the settings, encodes the body, and starts a data task whose reply outcome
 * turns into a result. A refusal after the type check completes later on the session's delegate
 * queue, with a handle whose cancel does nothing. Otherwise the returned handle cancels the data
 * task.
 */
#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"

#include "framework/core/errors/VelmoraError.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicketResult.h"
#include "platform/foundation/Url.h"
#include "platform/network/Base64.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "platform/network/UrlRequest.h"
#include "platform/network/UrlSession.h"

namespace velmora {

namespace {

using TicketResult = Result<std::shared_ptr<FeedbackTicketResultProtocol>>;

// The handle of a load that is under way.
class DataTaskRequest final : public FeedbackTicketRequestProtocol {
public:
    explicit DataTaskRequest(std::shared_ptr<platform::UrlSessionDataTask> task) : task_(std::move(task)) {}
    // Cancelling forwards to the data task, whose own completion then delivers the outcome.
    void cancel() override { task_->cancel(); }

private:
    const std::shared_ptr<platform::UrlSessionDataTask> task_;
};

// The handle of a post that was refused before any request: its completion is already queued,
// so there is nothing left to cancel.
class RefusedRequest final : public FeedbackTicketRequestProtocol {
public:
    void cancel() override {}
};

// The localized description and the failure reason are both set to the same text.
platform::Error urlError(std::int64_t code, const std::string& reason) {
    return platform::Error(platform::NSURLErrorDomain, code,
                           {{platform::NSLocalizedDescriptionKey, reason},
                            {platform::NSLocalizedFailureReasonErrorKey, reason}});
}

std::string origin(const std::string& apiHost) {
    return apiHost.find("://") == std::string::npos ? "https://" + apiHost : apiHost;
}

// The tickets URL, or why the account cannot be used. Error texts never carry the key.
std::variant<platform::Url, platform::Error> ticketsUrl(const HelpdeskSettings& settings) {
    // -1013: the platform's "user authentication required".
    if (settings.apiKey.empty()) return urlError(-1013, "The helpdesk API key is not set in this build.");
    const std::string base = origin(settings.apiHost);
    auto url = platform::Url::parse(base + FreshdeskFeedbackHandler::ticketsPath);
    const auto host = url ? url->host() : std::nullopt;
    // The settings are refused as a bad URL if the host is empty, the URL does not parse, there is
    // no host part, or there is any '@' in the origin text.
    if (settings.apiHost.empty() || !url || !host || host->empty() || base.find('@') != std::string::npos) {
        return urlError(platform::UrlErrorCode::badUrl, "The helpdesk host is not a valid origin.");
    }
    // Plain http is refused unless the loader judges the URL to be loopback.
    if (!platform::UrlLoader::isSecureOrLoopback(*url)) {
        return urlError(platform::UrlErrorCode::insecureConnectionRefused, "The helpdesk host does not use https.");
    }
    return *url;
}

// The error completion is queued and never run on the caller's stack, so completion always arrives
// later, as the handler's contract requires.
std::shared_ptr<FeedbackTicketRequestProtocol> refuse(const std::shared_ptr<platform::UrlSession>& session,
                                                      FeedbackTicketHandlerProtocol::Completion completion,
                                                      platform::Error error) {
    session->delegateQueue()->async([completion = std::move(completion), error = std::move(error)] {
        completion(TicketResult::error(error));
    });
    return std::make_shared<RefusedRequest>();
}

} // namespace

FreshdeskFeedbackHandler::FreshdeskFeedbackHandler(std::shared_ptr<const JsonEncoder> jsonEncoder_,
                                                   HelpdeskSettings settings,
                                                   std::shared_ptr<platform::UrlSession> session)
    : jsonEncoder(jsonEncoder_ ? std::move(jsonEncoder_) : std::make_shared<const JsonEncoder>()),
      settings_(std::move(settings)), session_(session ? std::move(session) : platform::UrlSession::shared()) {}

std::shared_ptr<FeedbackTicketRequestProtocol> FreshdeskFeedbackHandler::post(const FeedbackTicketProtocol& ticket,
                                                                              Completion completion) {
    const auto* freshdeskTicket = dynamic_cast<const FreshdeskFeedbackTicket*>(&ticket);
    // Only a wrong ticket type throws. Every later failure is reported through the completion
    // instead.
    if (!freshdeskTicket) throw NSError(VelmoraError::invalidFeedbackTicket());

    auto url = ticketsUrl(settings_);
    // A settings problem completes with its error, and no request is made.
    if (auto* refusal = std::get_if<platform::Error>(&url)) return refuse(session_, std::move(completion), *refusal);

    auto body = jsonEncoder->encode(*freshdeskTicket);
    // A ticket without its text would reach the helpdesk as an empty report: none is sent, and
    // the caller reports the failure it completes with (the form does, once, with the ticket).
    if (const auto* error = body.errorValue()) return refuse(session_, std::move(completion), *error);

    platform::UrlRequest request(std::get<platform::Url>(url));
    request.httpMethod = "POST";
    // Basic authentication sends the base64 of "key:password".
    request.setValue("Basic " + platform::Base64::encode(settings_.apiKey + ":" + settings_.password), "Authorization");
    request.setValue("application/json", "Content-Type");
    request.body = *body.resultValue();

    // The completion is moved into the task's handler and runs once, when the task finishes.
    auto task = session_->dataTask(std::move(request), [completion = std::move(completion)](
                                                           auto data, auto response, auto error) {
        completion(outcome(data, response, error));
    });
    // The task does not start until it is resumed.
    task->resume();
    return std::make_shared<DataTaskRequest>(std::move(task));
}

// A transport error is reported first. Otherwise both data and a response are needed: a status
// from 200 to 299 succeeds (201 is accepted, while 422 becomes a status-code error). Missing data
// or a missing response gives the generic helpdesk error.
TicketResult FreshdeskFeedbackHandler::outcome(const std::optional<std::string>& data,
                                               const std::optional<platform::HttpUrlResponse>& response,
                                               const std::optional<platform::Error>& error) {
    if (error) return TicketResult::error(*error);
    if (data && response) {
        if (response->statusCode >= 200 && response->statusCode <= 299) {
            return TicketResult::result(std::make_shared<FreshdeskFeedbackTicketResult>());
        }
        return TicketResult::error(NSError(VelmoraError::freshDeskErrorWithStatusCode(response->statusCode)));
    }
    return TicketResult::error(NSError(VelmoraError::freshDeskError()));
}

} // namespace velmora
