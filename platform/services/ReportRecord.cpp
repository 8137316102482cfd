/*
 * Builds one JSON report line: the constructor writes the fixed header members, set() adds or
 * replaces members, and line() serializes. The static json overloads convert platform values,
 * errors and exceptions recursively, writing the redacted marker for sensitive entries;
 * shortenTexts can trim long strings before output.
 */
#include "platform/services/ReportRecord.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"

#include <chrono>
#include <unistd.h>

namespace platform {

// The header members come first because ordered_json keeps insertion order; a later set() on one
// of these keys replaces its value in place.
ReportRecord::ReportRecord(std::string_view service, std::string_view type) : json_(Json::object()) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    json_["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    json_["pid"] = static_cast<long long>(::getpid());
    json_["service"] = std::string(service);
    json_["type"] = std::string(type);
}

ReportRecord& ReportRecord::set(std::string_view key, Json value) {
    json_[std::string(key)] = std::move(value);
    return *this;
}

std::string ReportRecord::line() const {
    // An indent of -1 gives compact output, ensure_ascii false keeps non-ASCII bytes as they are,
    // and the replace handler substitutes invalid UTF-8 instead of throwing.
    return json_.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ReportRecord::Json ReportRecord::json(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null:
        return nullptr;
    case Value::Kind::boolean:
        return *value.boolValue();
    case Value::Kind::integer:
        return *value.intValue();
    case Value::Kind::real:
        return *value.doubleValue();
    case Value::Kind::string:
        return *value.stringValue();
    case Value::Kind::url:
        return value.urlValue()->absoluteString();
    case Value::Kind::array: {
        Json array = Json::array();
        for (const auto& element : *value.arrayValue())
            array.push_back(isSensitiveValue(element) ? Json(redacted) : json(element));
        return array;
    }
    case Value::Kind::dictionary:
        // Entries go through the keyed overload, so either the key or the value can trigger
        // redaction.
        return json(*value.dictionaryValue());
    case Value::Kind::object:
        // An underlying error is worth its members; any other object only its type.
        if (auto error = value.objectAs<Error>()) return json(*error);
        if (auto exception = value.objectAs<Exception>()) return json(*exception);
        return typeName(*value.objectValue());
    }
    return nullptr;
}

ReportRecord::Json ReportRecord::json(const Dictionary& dictionary) {
    Json object = Json::object();
    // Output keeps the dictionary's iteration order.
    for (const auto& [key, value] : dictionary) object[key] = json(key, value);
    return object;
}

ReportRecord::Json ReportRecord::json(const Error& error) {
    Json object = Json::object();
    object["domain"] = error.domain();
    object["code"] = error.code();
    object["userInfo"] = json(error.userInfo());
    return object;
}

ReportRecord::Json ReportRecord::json(const Exception& exception) {
    Json object = Json::object();
    object["name"] = exception.name();
    object["reason"] = exception.reason();
    object["userInfo"] = json(exception.userInfo());
    return object;
}

ReportRecord::Json ReportRecord::json(std::string_view key, const Value& value) {
    if (isSensitiveUserInfoEntry(key, value)) return redacted;
    return json(value);
}

void ReportRecord::shortenTexts(Json& json, std::size_t limit) {
    if (json.is_structured()) {
        // Arrays and objects are both walked; only string values are shortened, never object keys.
        for (auto& element : json) shortenTexts(element, limit);
        return;
    }
    if (!json.is_string()) return;
    const auto& text = json.get_ref<const std::string&>();
    if (text.size() <= limit) return;
    std::size_t cut = limit;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    Json shortened = Json::object();
    shortened["truncated"] = true;
    // Records the original byte length, not the prefix length.
    shortened["bytes"] = text.size();
    shortened["prefix"] = text.substr(0, cut);
    json = std::move(shortened);
}

} // namespace platform
