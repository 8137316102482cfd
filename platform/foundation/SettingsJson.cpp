#include "platform/foundation/SettingsJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* urlTag = "$url";
// Deeper nesting than this is neither written nor read (the file is outside input).
constexpr int maxDepth = 256;

std::string escapedKey(const std::string& key) {
    return !key.empty() && key.front() == '$' ? "$" + key : key;
}
std::string unescapedKey(const std::string& key) {
    return !key.empty() && key.front() == '$' ? key.substr(1) : key;
}

std::optional<Json> toJson(const Value& value, int depth) {
    if (depth > maxDepth) return std::nullopt;
    switch (value.kind()) {
    case Value::Kind::null:
    case Value::Kind::object: return std::nullopt;
    case Value::Kind::boolean: return Json(*value.boolValue());
    case Value::Kind::integer: return Json(*value.intValue());
    case Value::Kind::real: {
        double real = *value.doubleValue();
        if (!std::isfinite(real)) return std::nullopt;
        return Json(real);
    }
    case Value::Kind::string: return Json(*value.stringValue());
    case Value::Kind::url: return Json::object({{urlTag, value.urlValue()->absoluteString()}});
    case Value::Kind::array: {
        Json array = Json::array();
        for (const auto& element : *value.arrayValue()) {
            auto json = toJson(element, depth + 1);
            if (!json) return std::nullopt;
            array.push_back(std::move(*json));
        }
        return array;
    }
    case Value::Kind::dictionary: {
        Json object = Json::object();
        for (const auto& [key, element] : *value.dictionaryValue()) {
            auto json = toJson(element, depth + 1);
            if (!json) return std::nullopt;
            object[escapedKey(key)] = std::move(*json);
        }
        return object;
    }
    }
    return std::nullopt;
}

Value fromJson(const Json& json);

Dictionary dictionaryFromJson(const Json& json) {
    Dictionary dictionary;
    for (const auto& [key, element] : json.items()) dictionary.set(unescapedKey(key), fromJson(element));
    return dictionary;
}

Value fromJson(const Json& json) {
    switch (json.type()) {
    case Json::value_t::boolean: return json.get<bool>();
    case Json::value_t::number_integer: return json.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        auto number = json.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(number);
        return static_cast<double>(number);
    }
    case Json::value_t::number_float: return json.get<double>();
    case Json::value_t::string: return json.get<std::string>();
    case Json::value_t::array: {
        Array array;
        for (const auto& element : json) array.push_back(fromJson(element));
        return array;
    }
    case Json::value_t::object: {
        if (json.size() == 1 && json.contains(urlTag) && json[urlTag].is_string()) {
            if (auto url = Url::parse(json[urlTag].get<std::string>())) return *url;
        }
        return dictionaryFromJson(json);
    }
    default: return Value();
    }
}

// nlohmann's parser recurses; refuse deeper input before handing it over.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> settingsToJson(const Dictionary& domain) {
    auto json = toJson(Value(domain), 0);
    if (!json) return std::nullopt;
    // Invalid UTF-8 in text is replaced rather than refused (dump would throw).
    return json->dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Dictionary> settingsFromJson(std::string_view text) {
    if (nestsTooDeep(text)) return std::nullopt;
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return dictionaryFromJson(json);
}

bool isStorableSetting(const Value& value) {
    return toJson(value, 1).has_value();
}

} // namespace platform
