/*
 * Parses XML with pugixml and maps each element recursively to a Value, and builds the reverse XML
 * tree to serialise one. Both directions share a depth limit and fail as a whole: any bad child
 * makes the enclosing toValue() or append() give up, and the caller returns none. Numbers are read
 * only when the whole text parses. Reals are written with the fewest digits that read back as the
 * same double.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"

#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// Deeper nesting than this is refused rather than recursed into (outside input).
constexpr int maxDepth = 256;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The character data of an element; none when it has element children.
std::optional<std::string> textOf(const pugi::xml_node& node) {
    // Text and CDATA pieces are joined: "a<![CDATA[b]]>c" gives "abc".
    std::string text;
    for (auto child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::string digits(trimmed(text));
    if (digits.empty()) return std::nullopt;
    int base = 10;
    // The sign is skipped only to look for a 0x prefix. strtoll reads the sign itself, so "-0x1A"
    // gives -26.
    std::size_t start = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // At least one digit must follow "0x"; otherwise the base stays 10 and the 'x' makes the parse
    // fail. Leading zeros are not octal: "010" is 10.
    if (digits.size() > start + 2 && digits[start] == '0' &&
        (digits[start + 1] == 'x' || digits[start + 1] == 'X'))
        base = 16;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, base);
    // ERANGE refuses a value outside long long, and trailing text such as "12abc" refuses the
    // whole number.
    if (errno != 0 || end != digits.c_str() + digits.size()) return std::nullopt;
    return value;
}

std::optional<double> parseReal(std::string_view text) {
    std::string number(trimmed(text));
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    // strtod also reads "nan" and "+infinity", the forms formatReal() writes. errno is not
    // checked, so "1e999" reads as infinity.
    if (end != number.c_str() + number.size()) return std::nullopt;
    return value;
}

bool isBlank(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata && trimmed(node.value()).empty();
}

std::optional<Value> toValue(const pugi::xml_node& node, int depth) {
    // The root is depth 0, so up to 257 levels are read.
    if (depth > maxDepth) return std::nullopt;
    std::string_view name = node.name();
    if (name == "dict") {
        Dictionary dictionary;
        std::optional<std::string> key;
        for (auto child : node.children()) {
            if (isBlank(child)) continue;
            // Text other than whitespace directly inside a dict is malformed.
            if (child.type() != pugi::node_element) return std::nullopt;
            if (!key) {
                // A value coming before its key fails here. A second key in a row fails later, as
                // a value, since "key" is not a value element.
                if (std::string_view(child.name()) != "key") return std::nullopt;
                key = textOf(child);
                if (!key) return std::nullopt;
                continue;
            }
            auto value = toValue(child, depth + 1);
            if (!value) return std::nullopt;
            dictionary.set(*key, std::move(*value));
            key.reset();
        }
        if (key) return std::nullopt; // a key without its value
        return Value(std::move(dictionary));
    }
    if (name == "array") {
        Array array;
        for (auto child : node.children()) {
            if (isBlank(child)) continue;
            if (child.type() != pugi::node_element) return std::nullopt;
            auto value = toValue(child, depth + 1);
            if (!value) return std::nullopt;
            array.push_back(std::move(*value));
        }
        return Value(std::move(array));
    }
    auto text = textOf(node);
    if (!text) return std::nullopt;
    // Dates are kept as text, unchecked.
    if (name == "string" || name == "date") return Value(std::move(*text));
    if (name == "integer") {
        if (auto integer = parseInteger(*text)) return Value(static_cast<long long>(*integer));
        return std::nullopt;
    }
    if (name == "real") {
        if (auto real = parseReal(*text)) return Value(*real);
        return std::nullopt;
    }
    if (name == "true" || name == "false") {
        // <true/> and <true> </true> pass; any other text inside fails.
        if (!trimmed(*text).empty()) return std::nullopt;
        return Value(name == "true");
    }
    if (name == "data") {
        std::string base64;
        for (unsigned char c : *text)
            if (!std::isspace(c)) base64 += static_cast<char>(c);
        // The base64 is neither checked nor decoded.
        return Value(std::move(base64));
    }
    return std::nullopt;
}

std::string formatReal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    char buffer[32];
    // Tries 1 to 17 significant digits and keeps the first that reads back exactly. 0.1 stops at 1
    // ("0.1"), while 1.0/3 needs 16. 17 is always enough for a double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    return buffer;
}

bool append(pugi::xml_node parent, const Value& value, int depth) {
    if (depth > maxDepth) return false;
    switch (value.kind()) {
    case Value::Kind::null:
    // A property list has no form for these, so the whole serialisation fails.
    case Value::Kind::object: return false;
    case Value::Kind::boolean: parent.append_child(*value.boolValue() ? "true" : "false"); return true;
    case Value::Kind::integer:
        parent.append_child("integer").text().set(std::to_string(*value.intValue()).c_str());
        return true;
    case Value::Kind::real:
        parent.append_child("real").text().set(formatReal(*value.doubleValue()).c_str());
        return true;
    case Value::Kind::string:
        parent.append_child("string").text().set(value.stringValue()->c_str());
        return true;
    case Value::Kind::url:
        // Written as a string, so reading it back gives a string, not a URL.
        parent.append_child("string").text().set(value.urlValue()->absoluteString().c_str());
        return true;
    case Value::Kind::array: {
        auto node = parent.append_child("array");
        for (const auto& element : *value.arrayValue())
            if (!append(node, element, depth + 1)) return false;
        return true;
    }
    case Value::Kind::dictionary: {
        auto node = parent.append_child("dict");
        for (const auto& [key, element] : *value.dictionaryValue()) {
            node.append_child("key").text().set(key.c_str());
            // The key is appended before its value, so a failing value leaves a key on its own;
            // serialize() then throws the document away.
            if (!append(node, element, depth + 1)) return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<Value> PropertyList::parse(std::string_view xml) {
    pugi::xml_document document;
    auto result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) return std::nullopt;
    pugi::xml_node root = document.document_element();
    if (!root) return std::nullopt;
    // A plist wrapper must hold exactly one element. Without the wrapper, the root element itself
    // is the value.
    if (std::string_view(root.name()) == "plist") {
        pugi::xml_node only;
        for (auto child : root.children()) {
            if (isBlank(child)) continue;
            // Text, or a second element, inside plist fails.
            if (child.type() != pugi::node_element || only) return std::nullopt;
            only = child;
        }
        if (!only) return std::nullopt;
        root = only;
    }
    return toValue(root, 0);
}

std::optional<Value> PropertyList::read(const std::string& path) {
    auto contents = file::read(path);
    if (!contents) return std::nullopt;
    return parse(*contents);
}

std::optional<std::string> PropertyList::serialize(const Value& value) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    document.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    auto plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    if (!append(plist, value, 0)) return std::nullopt;
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool PropertyList::write(const Value& value, const std::string& path) {
    auto text = serialize(value);
    // Mode 0644 for the new file.
    return text && file::writeAtomically(path, *text, 0644);
}

} // namespace platform
