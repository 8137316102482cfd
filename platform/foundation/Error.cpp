#include "platform/foundation/Error.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

std::string lowerAlphanumerics(std::string_view text) {
    std::string out;
    for (unsigned char c : text)
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// "scheme://user[:password]@host..." (the "@" before the end of the authority).
bool hasUserInfo(std::string_view text) {
    auto separator = text.find("://");
    if (separator == std::string_view::npos) return false;
    std::string_view authority = text.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    return authority.find('@') != std::string_view::npos;
}

bool isSensitiveKey(std::string_view key) {
    static constexpr std::array<std::string_view, 9> words = {
        "header", "authoriz", "credential", "password", "passwd", "apikey", "secret", "token", "cookie"};
    std::string normalized = lowerAlphanumerics(key);
    for (auto word : words)
        if (normalized.find(word) != std::string::npos) return true;
    return false;
}

Value filtered(const Value& value);

Dictionary filtered(const Dictionary& dictionary) {
    Dictionary out;
    for (const auto& [key, value] : dictionary)
        if (!isSensitiveUserInfoEntry(key, value)) out.set(key, filtered(value));
    return out;
}

Value filtered(const Value& value) {
    if (auto* dictionary = value.dictionaryValue()) return filtered(*dictionary);
    if (auto* array = value.arrayValue()) {
        Array out;
        for (const auto& element : *array)
            if (!isSensitiveValue(element)) out.push_back(filtered(element));
        return out;
    }
    return value;
}

std::string genericDescription(const std::string& domain, std::int64_t code) {
    return "The operation couldn\u2019t be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

} // namespace

bool isSensitiveValue(const Value& value) {
    std::string text;
    if (auto s = value.stringValue()) {
        text = *s;
    } else if (auto url = value.urlValue()) {
        text = url->absoluteString();
    } else {
        return false;
    }
    std::string_view trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front())))
        trimmed.remove_prefix(1);
    for (std::string_view scheme : {"basic ", "bearer ", "digest "})
        if (startsWithIgnoringCase(trimmed, scheme)) return true;
    return hasUserInfo(trimmed);
}

bool isSensitiveUserInfoEntry(std::string_view key, const Value& value) {
    return isSensitiveKey(key) || isSensitiveValue(value);
}

Error::Error(std::string domain, std::int64_t code, Dictionary userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {
    what_ = description();
}

std::string Error::localizedDescription() const {
    if (auto text = userInfo_.get(NSLocalizedDescriptionKey).stringValue()) return *text;
    return genericDescription(domain_, code_);
}

std::optional<std::string> Error::localizedFailureReason() const {
    return userInfo_.get(NSLocalizedFailureReasonErrorKey).stringValue();
}

std::string Error::description() const {
    std::string localized = localizedDescription();
    if (isSensitiveValue(localized)) localized = genericDescription(domain_, code_);
    std::string out = "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localized + "\"";
    Dictionary shown = filtered(userInfo_);
    if (!shown.empty()) {
        out += " UserInfo={";
        bool first = true;
        for (const auto& [key, value] : shown) {
            out += (first ? "" : ", ") + key + "=" + value.description();
            first = false;
        }
        out += "}";
    }
    return out;
}

} // namespace platform
