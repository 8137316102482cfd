/*
 * Converts platform values to JSON text through nlohmann's json types, and parses text back into
 * values through a SAX handler. Writing first builds a json tree with toJson: ordered_json keeps a
 * dictionary's own key order, and json sorts the keys. It then dumps that tree with the requested
 * indent and UTF-8 error handling. Reading feeds parser events into ValueBuilder, which keeps a
 * stack of open containers and attaches each finished value to the innermost one. With no
 * container open, the value becomes the result. Any callback that returns false stops the parse,
 * and the text then yields no value.
 */
#include "platform/foundation/JsonSerialization.h"

#include "platform/foundation/JsonNumber.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Converts for writing; `Json` is ordered_json for the value's own key order, json for sorted keys.
template <class Json>
bool toJson(const Value& value, int depth, Json& out, JsonSerialization::WritingFailure& failure) {
    // The top value is depth 0, so with maxDepth 512 a value 513 levels in fails the whole write
    // as notJson.
    if (depth > JsonSerialization::maxDepth) {
        failure = JsonSerialization::WritingFailure::notJson;
        return false;
    }
    switch (value.kind()) {
    case Value::Kind::null: out = nullptr; return true;
    case Value::Kind::boolean: out = *value.boolValue(); return true;
    case Value::Kind::integer: out = *value.intValue(); return true;
    case Value::Kind::real: {
        const double real = *value.doubleValue();
        // NaN and infinity have no JSON form; breaking out falls through to the notJson failure
        // below.
        if (!std::isfinite(real)) break;
        out = real;
        return true;
    }
    case Value::Kind::string: out = *value.stringPointer(); return true;
    case Value::Kind::array:
        out = Json::array();
        for (const auto& element : *value.arrayValue()) {
            Json converted;
            if (!toJson(element, depth + 1, converted, failure)) return false;
            out.push_back(std::move(converted));
        }
        return true;
    case Value::Kind::dictionary:
        out = Json::object();
        for (const auto& [key, element] : *value.dictionaryValue()) {
            Json converted;
            if (!toJson(element, depth + 1, converted, failure)) return false;
            // Keys of a Dictionary are unique, so ordered_json's linear key search is not needed.
            if constexpr (std::is_same_v<Json, nlohmann::ordered_json>)
                out.template get_ref<typename Json::object_t&>().emplace_back(key, std::move(converted));
            else
                out.template get_ref<typename Json::object_t&>().emplace(key, std::move(converted));
        }
        return true;
    case Value::Kind::url:
    case Value::Kind::object: break;
    }
    failure = JsonSerialization::WritingFailure::notJson;
    return false;
}

template <class Json>
std::optional<std::string> write(const Value& value, const JsonSerialization::WritingOptions& options,
                                 JsonSerialization::WritingFailure& failure) {
    Json json;
    if (!toJson(value, 0, json, failure)) return std::nullopt;
    // An indent of -1 makes dump write everything on one line.
    const int indent = options.prettyPrinted ? 2 : -1;
    const auto handler = options.replacingMalformedText ? Json::error_handler_t::replace : Json::error_handler_t::strict;
    try {
        return json.dump(indent, ' ', false, handler);
    } catch (const nlohmann::json::exception&) {
        // The strict handler refuses invalid UTF-8 instead of writing mangled text.
        failure = JsonSerialization::WritingFailure::malformedText;
        return std::nullopt;
    }
}

// Builds the value straight from the parser's events: members kept in text order at O(1) each,
// and nesting refused past the limit before it costs anything.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(Value()); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(static_cast<std::int64_t>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(jsonUnsignedValue(value)); }
    // A number that is not finite as a double is refused, which stops the parse so the text yields
    // no value.
    bool number_float(number_float_t value, const string_t&) override {
        return std::isfinite(value) && add(value);
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& value) override {
        // The key waits in the innermost frame until its member's value arrives through add.
        frames_.back().key = std::move(value);
        return true;
    }
    bool end_object() override {
        // The finished container is moved out before its frame is popped, then attached to the
        // frame now on top.
        Dictionary dictionary = std::move(frames_.back().dictionary);
        frames_.pop_back();
        return add(std::move(dictionary));
    }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override {
        Array array = std::move(frames_.back().array);
        frames_.pop_back();
        return add(std::move(array));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    std::optional<Value> take() { return std::move(result_); }

private:
    struct Frame {
        explicit Frame(bool isObject_) : isObject(isObject_) {}
        bool isObject;
        Dictionary dictionary;
        Array array;
        std::string key;
    };

    bool open(bool isObject) {
        // This counts open containers: with maxDepth 512, the 513th nested object or array is
        // refused before its frame is made.
        if (static_cast<int>(frames_.size()) >= JsonSerialization::maxDepth) return false;
        frames_.emplace_back(isObject);
        return true;
    }
    bool add(Value value) {
        // No open container means this value is the whole document's value.
        if (frames_.empty()) {
            result_ = std::move(value);
            return true;
        }
        Frame& frame = frames_.back();
        // Object members go under the key most recently given by key(); array elements are
        // appended in text order.
        if (frame.isObject)
            frame.dictionary.set(frame.key, std::move(value));
        else
            frame.array.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> frames_;
    std::optional<Value> result_;
};

} // namespace

std::optional<std::string> JsonSerialization::data(const Value& value, WritingOptions options,
                                                   WritingFailure* failure) {
    // On every failure path write sets this; it reaches the caller only when no text came back.
    WritingFailure why = WritingFailure::notJson;
    auto text = options.sortedKeys ? write<nlohmann::json>(value, options, why)
                                   : write<nlohmann::ordered_json>(value, options, why);
    if (!text && failure) *failure = why;
    return text;
}

std::optional<Value> JsonSerialization::jsonObject(std::string_view text) {
    ValueBuilder builder;
    // The final true makes the parser reject anything but whitespace after the value.
    const bool parsed =
        nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    // A refused callback and a syntax error both end here as no value.
    if (!parsed) return std::nullopt;
    return builder.take();
}

} // namespace platform
