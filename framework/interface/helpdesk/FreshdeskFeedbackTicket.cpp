/*
 * Builds and reads the helpdesk ticket's JSON dictionary. The constructor fills product, status,
 * priority, source and type from one shared set of defaults, so `jsonValue` writes those defaults
 * and `decode` never reads them. `decode` checks the parsed JSON member by member and gives none
 * on the first wrong type or missing member.
 */
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"

#include "platform/foundation/JsonSerialization.h"

namespace velmora {

// The positional values follow the struct's member order: status 2, priority 1, source 2, then
// type, then product id.
const FreshdeskFeedbackTicket::DefaultValues& FreshdeskFeedbackTicket::defaultValues() {
    // The product number needs 64 bits.
    static const DefaultValues values{2, 1, 2, "Mac App Feedback", 5000008094};
    return values;
}

FreshdeskFeedbackTicket::FreshdeskFeedbackTicket(std::string description_, std::string subject_, std::string email_,
                                                 ApplicationDetails applicationDetails_)
    : description(std::move(description_)), subject(std::move(subject_)), email(std::move(email_)),
      productId(defaultValues().productId), status(defaultValues().status), priority(defaultValues().priority),
      source(defaultValues().source), type(defaultValues().type), applicationDetails(std::move(applicationDetails_)) {}

platform::Dictionary FreshdeskFeedbackTicket::jsonValue() const {
    platform::Dictionary customFields;
    // A missing presentation application is left out rather than written as null; `decode` accepts
    // either form.
    if (applicationDetails.presentationApplication) {
        customFields.set("presentation_application", *applicationDetails.presentationApplication);
    }
    customFields.set("application_version_short", applicationDetails.shortVersion);
    customFields.set("application_version", applicationDetails.fullVersion);
    // The origin is written as its raw text, which `decode` turns back with
    // `feedbackModeFromRawValue`.
    customFields.set("mac_app_feedback_origin", rawValue(applicationDetails.origin));

    platform::Dictionary json;
    json.set("description", description);
    json.set("subject", subject);
    json.set("email", email);
    json.set("product_id", productId);
    json.set("priority", priority);
    json.set("status", status);
    json.set("source", source);
    json.set("type", type);
    json.set("custom_fields", std::move(customFields));
    return json;
}

namespace {

// Returns a pointer into `object`, valid only while that dictionary lives; it is null when the
// member is missing or is not a text.
const std::string* text(const platform::Dictionary& object, const char* key) {
    const platform::Value* member = object.find(key);
    return member ? member->stringPointer() : nullptr;
}

} // namespace

std::optional<FreshdeskFeedbackTicket> FreshdeskFeedbackTicket::decode(std::string_view json) {
    // Invalid JSON or invalid UTF-8 gives none.
    const auto parsed = platform::JsonSerialization::jsonObject(json);
    const platform::Dictionary* root = parsed ? parsed->dictionaryValue() : nullptr;
    if (!root) return std::nullopt;
    const auto* descriptionText = text(*root, "description");
    const auto* subjectText = text(*root, "subject");
    const auto* emailText = text(*root, "email");
    const platform::Value* fieldsValue = root->find("custom_fields");
    const platform::Dictionary* fields = fieldsValue ? fieldsValue->dictionaryValue() : nullptr;
    if (!descriptionText || !subjectText || !emailText || !fields) return std::nullopt;
    std::optional<std::string> presentationApplication;
    // An explicit JSON null counts as no application. Any other non-text value rejects the whole
    // ticket instead of being dropped.
    if (const platform::Value* member = fields->find("presentation_application"); member && !member->isNull()) {
        const std::string* application = member->stringPointer();
        if (!application) return std::nullopt;
        presentationApplication = *application;
    }
    const auto* originText = text(*fields, "mac_app_feedback_origin");
    // An unknown origin text gives none, exactly like a missing one.
    const auto origin = originText ? feedbackModeFromRawValue(*originText) : std::nullopt;
    if (!origin) return std::nullopt;
    // Only the presentation application and the origin are taken from "custom_fields"; the version
    // members there are not read.
    return FreshdeskFeedbackTicket(*descriptionText, *subjectText, *emailText,
                                   ApplicationDetails(std::move(presentationApplication), *origin));
}

} // namespace velmora
