#pragma once
// One line of the report spool: a JSON object that starts with the time (milliseconds since the
// epoch), the process identifier, the service and the record type, followed by the record's own
// members in the order they are set. Values are rendered with credentials left out: a user-info
// entry or value that the platform counts as sensitive (request headers, authorization texts,
// URLs with a password, keys named like "apiKey" or "token") is written as "<redacted>".
// A plain value; any thread.
#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace platform {

class Error;
class Exception;

class ReportRecord {
public:
    using Json = nlohmann::ordered_json;

    ReportRecord(std::string_view service, std::string_view type);

    ReportRecord& set(std::string_view key, Json value);
    // The compact JSON text, without a newline. Invalid UTF-8 is replaced, never thrown on.
    std::string line() const;

    static Json json(const Value& value);
    static Json json(const Dictionary& dictionary);
    // Domain, code and user information (the description adds nothing beyond these).
    static Json json(const Error& error);
    // Name, reason and user information.
    static Json json(const Exception& exception);
    // A single value that is written on its own (a custom key, an attribute): redacted when it
    // is sensitive by itself or filed under a sensitive key.
    static Json json(std::string_view key, const Value& value);

    // Replaces every text in `json` longer than `limit` bytes with an object that says so:
    // {"truncated":true,"bytes":<whole length>,"prefix":<at most limit bytes, whole characters>}.
    // Keeps reports small whatever the values they carry.
    static void shortenTexts(Json& json, std::size_t limit);

    static constexpr const char* redacted = "<redacted>";

private:
    Json json_;
};

} // namespace platform
