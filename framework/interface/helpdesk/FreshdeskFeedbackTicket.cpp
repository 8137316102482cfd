#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"

namespace velmora {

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

nlohmann::ordered_json FreshdeskFeedbackTicket::jsonValue() const {
    nlohmann::ordered_json customFields = nlohmann::ordered_json::object();
    if (applicationDetails.presentationApplication) {
        customFields["presentation_application"] = *applicationDetails.presentationApplication;
    }
    customFields["application_version_short"] = applicationDetails.shortVersion;
    customFields["application_version"] = applicationDetails.fullVersion;
    customFields["mac_app_feedback_origin"] = rawValue(applicationDetails.origin);

    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["description"] = description;
    json["subject"] = subject;
    json["email"] = email;
    json["product_id"] = productId;
    json["priority"] = priority;
    json["status"] = status;
    json["source"] = source;
    json["type"] = type;
    json["custom_fields"] = std::move(customFields);
    return json;
}

namespace {

const std::string* text(const nlohmann::json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) return nullptr;
    return member->get_ptr<const std::string*>();
}

} // namespace

std::optional<FreshdeskFeedbackTicket> FreshdeskFeedbackTicket::decode(std::string_view json) {
    // Invalid JSON or invalid UTF-8 gives a discarded value; no exception leaves the parser.
    const auto root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!root.is_object()) return std::nullopt;
    const auto* descriptionText = text(root, "description");
    const auto* subjectText = text(root, "subject");
    const auto* emailText = text(root, "email");
    const auto fields = root.find("custom_fields");
    if (!descriptionText || !subjectText || !emailText || fields == root.end() || !fields->is_object()) {
        return std::nullopt;
    }
    std::optional<std::string> presentationApplication;
    if (const auto member = fields->find("presentation_application"); member != fields->end() && !member->is_null()) {
        if (!member->is_string()) return std::nullopt;
        presentationApplication = member->get<std::string>();
    }
    const auto* originText = text(*fields, "mac_app_feedback_origin");
    const auto origin = originText ? feedbackModeFromRawValue(*originText) : std::nullopt;
    if (!origin) return std::nullopt;
    return FreshdeskFeedbackTicket(*descriptionText, *subjectText, *emailText,
                                   ApplicationDetails(std::move(presentationApplication), *origin));
}

} // namespace velmora
