#include "platform/foundation/SettingsJson.h"

#include "platform/foundation/JsonNumber.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

using Json = nlohmann::json;

constexpr const char* urlTag = "$url";

std::string escapedKey(const std::string& key) {
    return !key.empty() && key.front() == '$' ? "$" + key : key;
}
std::string unescapedKey(const std::string& key) {
    return !key.empty() && key.front() == '$' ? key.substr(1) : key;
}

bool isContainer(const Value& value) {
    return value.kind() == Value::Kind::url || value.kind() == Value::Kind::array ||
           value.kind() == Value::Kind::dictionary;
}

// What Writer accepts, checked without writing anything (every set() asks this).
bool storable(const Value& value, int depth) {
    if (depth > maxSettingsDepth || (isContainer(value) && depth + 1 > maxSettingsDepth)) return false;
    switch (value.kind()) {
    case Value::Kind::null:
    case Value::Kind::object: return false;
    case Value::Kind::real: return std::isfinite(*value.doubleValue());
    case Value::Kind::array:
        for (const auto& element : *value.arrayValue())
            if (!storable(element, depth + 1)) return false;
        return true;
    case Value::Kind::dictionary:
        for (const auto& [key, element] : *value.dictionaryValue())
            if (!storable(element, depth + 1)) return false;
        return true;
    default: return true;
    }
}

// Writes JSON in the layout of nlohmann's dump(2): two spaces per level, one member or element
// per line, "[]" and "{}" when empty. Scalars go through nlohmann for escaping and number form;
// members are appended directly (nlohmann's ordered objects look every key up linearly).
class Writer {
public:
    // `depth`: how many containers enclose `value`. A container adds one more, and the reader
    // takes at most maxSettingsDepth open containers.
    bool write(const Value& value, int depth) {
        if (depth > maxSettingsDepth || (isContainer(value) && depth + 1 > maxSettingsDepth)) return false;
        switch (value.kind()) {
        case Value::Kind::null:
        case Value::Kind::object: return false;
        case Value::Kind::boolean: out_ += *value.boolValue() ? "true" : "false"; return true;
        case Value::Kind::integer: out_ += std::to_string(*value.intValue()); return true;
        case Value::Kind::real: {
            double real = *value.doubleValue();
            if (!std::isfinite(real)) return false;
            out_ += Json(real).dump();
            return true;
        }
        case Value::Kind::string: writeString(*value.stringValue()); return true;
        case Value::Kind::url:
            out_ += "{\n";
            indent(depth + 1);
            writeString(urlTag);
            out_ += ": ";
            writeString(value.urlValue()->absoluteString());
            out_ += '\n';
            indent(depth);
            out_ += '}';
            return true;
        case Value::Kind::array: {
            const Array& array = *value.arrayValue();
            if (array.empty()) {
                out_ += "[]";
                return true;
            }
            out_ += "[\n";
            for (std::size_t i = 0; i < array.size(); ++i) {
                indent(depth + 1);
                if (!write(array[i], depth + 1)) return false;
                out_ += i + 1 < array.size() ? ",\n" : "\n";
            }
            indent(depth);
            out_ += ']';
            return true;
        }
        case Value::Kind::dictionary: {
            const Dictionary& dictionary = *value.dictionaryValue();
            if (dictionary.empty()) {
                out_ += "{}";
                return true;
            }
            out_ += "{\n";
            std::size_t left = dictionary.size();
            for (const auto& [key, element] : dictionary) {
                indent(depth + 1);
                writeString(escapedKey(key));
                out_ += ": ";
                if (!write(element, depth + 1)) return false;
                out_ += --left ? ",\n" : "\n";
            }
            indent(depth);
            out_ += '}';
            return true;
        }
        }
        return false;
    }

    std::string take() { return std::move(out_); }

private:
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }
    // Invalid UTF-8 in text is replaced rather than refused (dump would throw).
    void writeString(const std::string& text) {
        out_ += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    std::string out_;
};

// Builds the domain straight from the parser's events: no document tree in between, members
// kept in file order at O(1) each, and nesting refused past the limit before it costs anything.
class DomainBuilder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return add(Value(), true); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(static_cast<std::int64_t>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(jsonUnsignedValue(value)); }
    bool number_float(number_float_t value, const string_t&) override {
        if (!std::isfinite(value)) return fail("a number out of range");
        return add(value);
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return fail("binary data"); }
    bool start_object(std::size_t) override {
        if (static_cast<int>(frames_.size()) >= maxSettingsDepth) return fail("nested too deep");
        frames_.emplace_back(true);
        return true;
    }
    bool key(string_t& value) override {
        Frame& frame = frames_.back();
        if (frame.members == 0) frame.firstRawKey = value;
        ++frame.members;
        frame.key = unescapedKey(value);
        return true;
    }
    bool end_object() override {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty()) {
            domain_ = std::move(frame.dictionary);
            done_ = true;
            return true;
        }
        // A URL is written as a one-member object; its member may have been a dropped null.
        if (frame.members == 1 && frame.firstRawKey == urlTag && !frame.dictionary.empty()) {
            if (auto text = frame.dictionary.begin()->second.stringValue())
                if (auto url = Url::parse(*text)) return add(*url);
        }
        return add(std::move(frame.dictionary));
    }
    bool start_array(std::size_t) override {
        if (frames_.empty()) return fail("not an object");
        if (static_cast<int>(frames_.size()) >= maxSettingsDepth) return fail("nested too deep");
        frames_.emplace_back(false);
        return true;
    }
    bool end_array() override {
        Array array = std::move(frames_.back().array);
        frames_.pop_back();
        return add(std::move(array));
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return fail("not JSON (at byte " + std::to_string(position) + ")");
    }

    std::optional<Dictionary> result() { return done_ && problem_.empty() ? std::optional(std::move(domain_)) : std::nullopt; }
    const std::string& problem() const { return problem_; }

private:
    struct Frame {
        explicit Frame(bool isObject_) : isObject(isObject_) {}
        bool isObject;
        Dictionary dictionary;
        Array array;
        std::string key, firstRawKey;
        std::size_t members = 0;
    };

    bool add(Value value, bool isNull = false) {
        if (frames_.empty()) return fail("not an object");
        Frame& frame = frames_.back();
        if (isNull) return true; // a null member is no setting
        if (frame.isObject)
            frame.dictionary.set(frame.key, std::move(value));
        else
            frame.array.push_back(std::move(value));
        return true;
    }
    bool fail(std::string problem) {
        if (problem_.empty()) problem_ = std::move(problem);
        return false;
    }

    std::vector<Frame> frames_;
    Dictionary domain_;
    bool done_ = false;
    std::string problem_;
};

} // namespace

std::optional<std::string> settingsToJson(const Dictionary& domain) {
    Writer writer;
    if (!writer.write(Value(domain), 0)) return std::nullopt;
    return writer.take() + "\n";
}

std::optional<Dictionary> settingsFromJson(std::string_view text, std::string* problem) {
    // JSON has no raw NUL anywhere, yet the parser takes one for the end of its input and would
    // read the text only up to it: refuse it outright, so the file counts as unreadable.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (problem) *problem = "a NUL byte at byte " + std::to_string(nul);
        return std::nullopt;
    }
    DomainBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    auto domain = builder.result();
    if (!domain && problem) *problem = builder.problem().empty() ? "not JSON" : builder.problem();
    return domain;
}

bool isStorableSetting(const Value& value) {
    return storable(value, 1);
}

} // namespace platform
