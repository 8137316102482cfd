// The ticket's JSON: member order, the fixed defaults (also against JSON that says otherwise),
// the optional custom field, and the decoding rules.
#include "framework/core/app/VelmoraApp.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "framework/interface/helpdesk/JsonEncoder.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Returns the dictionary inside a value, or a static empty one after recording a failure, so later
// key checks fail instead of dereferencing null.
const platform::Dictionary& object(const platform::Value& value) {
    static const platform::Dictionary none;
    const auto* dictionary = value.dictionaryValue();
    EXPECT_NE(dictionary, nullptr) << value.description();
    return dictionary ? *dictionary : none;
}

FreshdeskFeedbackTicket ticket(std::optional<std::string> application, FeedbackMode origin) {
    return FreshdeskFeedbackTicket("Body", "Subject", "a@b.example", ApplicationDetails(std::move(application), origin));
}

TEST(FeedbackMode, RawValuesMatchWholeTextOnly) {
    EXPECT_EQ(rawValue(FeedbackMode::userInitiated), "Submitted by User (via App)");
    EXPECT_EQ(rawValue(FeedbackMode::crashInitiated), "Automatic Crash Report");
    EXPECT_EQ(feedbackModeFromRawValue("Automatic Crash Report"), FeedbackMode::crashInitiated);
    EXPECT_EQ(feedbackModeFromRawValue("Submitted by User (via App)"), FeedbackMode::userInitiated);
    // Other case, a trailing space, the empty string and the enum's own name all fail: only the
    // exact raw text maps back.
    for (const char* text : {"", "automatic crash report", "Automatic Crash Report ", "userInitiated"}) {
        EXPECT_FALSE(feedbackModeFromRawValue(text)) << text;
    }
}

TEST(FreshdeskFeedbackTicket, EncodesMembersInOrderWithTheDefaults) {
    const auto withApplication = ticket("Keynote", FeedbackMode::userInitiated).jsonValue();
    // The order of the keys is checked, not only the set.
    EXPECT_EQ(withApplication.keys(),
              (std::vector<std::string>{"description", "subject", "email", "product_id", "priority", "status", "source",
                                        "type", "custom_fields"}));
    // The kind must be integer: the value is above 2^32 and must not become a double.
    EXPECT_EQ(withApplication.get("product_id").kind(), platform::Value::Kind::integer);
    EXPECT_EQ(withApplication.get("product_id").intValue(), 5000008094);
    EXPECT_EQ(withApplication.get("priority"), 1);
    EXPECT_EQ(withApplication.get("status"), 2);
    EXPECT_EQ(withApplication.get("source"), 2);
    EXPECT_EQ(withApplication.get("type"), "Mac App Feedback");
    const auto& fields = object(withApplication.get("custom_fields"));
    EXPECT_EQ(fields.keys(), (std::vector<std::string>{"presentation_application", "application_version_short",
                                                       "application_version", "mac_app_feedback_origin"}));
    // The short version comes from version() and the full one from fullVersion().
    EXPECT_EQ(fields.get("application_version_short"), VelmoraApp::version().version());
    EXPECT_EQ(fields.get("application_version"), VelmoraApp::version().fullVersion());

    // Without an application the field is dropped, the other three keep their order, and the
    // origin text follows the mode.
    const auto crash = ticket(std::nullopt, FeedbackMode::crashInitiated).jsonValue();
    const auto& crashFields = object(crash.get("custom_fields"));
    EXPECT_EQ(crashFields.keys(),
              (std::vector<std::string>{"application_version_short", "application_version", "mac_app_feedback_origin"}));
    EXPECT_EQ(crashFields.get("mac_app_feedback_origin"), "Automatic Crash Report");
}

TEST(FreshdeskFeedbackTicket, EncoderWritesCompactTextAndRefusesInvalidUtf8) {
    const JsonEncoder encoder;
    const auto text = encoder.encode(ticket(std::nullopt, FeedbackMode::userInitiated));
    ASSERT_TRUE(text.resultValue());
    EXPECT_EQ(text.resultValue()->find('\n'), std::string::npos);
    // Compact text: no newline anywhere and no space after a colon.
    EXPECT_EQ(text.resultValue()->find("\": "), std::string::npos);
    // rfind with position 0 is a prefix check: the text must begin with description and then
    // subject, with no spaces.
    EXPECT_EQ(text.resultValue()->rfind("{\"description\":\"Body\",\"subject\":\"Subject\",", 0), 0u);
    // The large product_id is written as a plain integer followed directly by a comma.
    EXPECT_NE(text.resultValue()->find("\"product_id\":5000008094,"), std::string::npos);

    // \xC3 is followed by n, which is not a UTF-8 continuation byte, so the application name is
    // invalid UTF-8.
    const auto broken = encoder.encode(
        FreshdeskFeedbackTicket("ok", "ok", "a@b.example", ApplicationDetails("Key\xC3note", FeedbackMode::userInitiated)));
    ASSERT_TRUE(broken.errorValue());
    EXPECT_EQ(broken.errorValue()->code(), 4866);
    // The error text must not contain the user's text.
    EXPECT_EQ(broken.errorValue()->description().find("Key"), std::string::npos);
}

TEST(FreshdeskFeedbackTicket, DecodingKeepsTheDefaultsWhateverTheJsonSays) {
    // The JSON gives other values for every fixed member and a version of "0"; decoding keeps only
    // description, subject, email, the application and the origin.
    const auto decoded = FreshdeskFeedbackTicket::decode(
        R"({"description":"D","subject":"S","email":"e@x.example","product_id":1,"priority":9,"status":9,)"
        R"("source":9,"type":"Other","custom_fields":{"presentation_application":"PowerPoint",)"
        R"("application_version":"0","mac_app_feedback_origin":"Automatic Crash Report"}})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->description, "D");
    EXPECT_EQ(decoded->subject, "S");
    EXPECT_EQ(decoded->email, "e@x.example");
    EXPECT_EQ(decoded->applicationDetails.presentationApplication, "PowerPoint");
    EXPECT_EQ(decoded->applicationDetails.origin, FeedbackMode::crashInitiated);
    // The version comes from the app, not from the JSON's "0".
    EXPECT_EQ(decoded->applicationDetails.fullVersion, VelmoraApp::version().fullVersion());
    // Re-encoding shows the fixed defaults, so none of the input's values for them survive.
    const auto json = decoded->jsonValue();
    EXPECT_EQ(json.get("product_id").intValue(), 5000008094);
    EXPECT_EQ(json.get("priority"), 1);
    EXPECT_EQ(json.get("status"), 2);
    EXPECT_EQ(json.get("source"), 2);
    EXPECT_EQ(json.get("type"), "Mac App Feedback");
}

TEST(FreshdeskFeedbackTicket, DecodingTable) {
    // The j delimiter is needed because the text contains )" after "App", which would end a plain
    // raw string.
    const std::string origin = R"j("mac_app_feedback_origin":"Submitted by User (via App)")j";
    const std::string head = R"({"description":"D","subject":"S","email":"E",)";
    struct Case {
        std::string json;
        bool decodes;
        std::optional<std::string> application;
    };
    // A missing or null application decodes to none, a string is kept and a number is refused. The
    // origin must be present and exactly a raw value, custom_fields must be an object, and
    // description, subject and email must be present strings of valid UTF-8. An array, empty text
    // and a lone { all fail.
    const Case cases[] = {
        {head + R"("custom_fields":{)" + origin + "}}", true, std::nullopt},
        {head + R"("custom_fields":{"presentation_application":null,)" + origin + "}}", true, std::nullopt},
        {head + R"("custom_fields":{"presentation_application":"Keynote",)" + origin + "}}", true, "Keynote"},
        {head + R"("custom_fields":{"presentation_application":3,)" + origin + "}}", false, std::nullopt},
        {head + R"("custom_fields":{"mac_app_feedback_origin":"Crash"}})", false, std::nullopt},
        {head + R"("custom_fields":{}})", false, std::nullopt},
        {head + R"("custom_fields":[]})", false, std::nullopt},
        {head + R"("x":1})", false, std::nullopt},
        {R"({"description":"D","subject":"S","custom_fields":{)" + origin + "}}", false, std::nullopt},
        {R"({"description":1,"subject":"S","email":"E","custom_fields":{)" + origin + "}}", false, std::nullopt},
        {std::string("{\"description\":\"\xC3\",") + R"("subject":"S","email":"E","custom_fields":{)" + origin + "}}", false, std::nullopt},
        {"[]", false, std::nullopt},
        {"", false, std::nullopt},
        {"{", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = FreshdeskFeedbackTicket::decode(c.json);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.json;
        if (decoded) {
            // Checked only for the cases that decode.
            EXPECT_EQ(decoded->applicationDetails.presentationApplication, c.application) << c.json;
        }
    }
}

} // namespace
} // namespace velmora
