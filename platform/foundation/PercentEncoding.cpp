/*
 * Percent-encodes text byte by byte for one URL place, keeping the characters that place allows,
 * and decodes %XX escapes back to bytes.
 */
#include "platform/foundation/PercentEncoding.h"

namespace platform::percent {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c) {
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=': return true;
    default: return false;
    }
}

bool isAllowed(unsigned char c, Place place) {
    if (isUnreserved(c)) return true;
    switch (place) {
    case Place::path: return isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
    case Place::host: return isSubDelimiter(c) || c == ':' || c == '[' || c == ']';
    case Place::queryItem:
        // '&' and '=' would split a query into pairs, so they are encoded, and so is '+'.
        return (isSubDelimiter(c) && c != '&' && c != '=' && c != '+') || c == ':' || c == '@' || c == '/' ||
               c == '?';
    case Place::fragment: return isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || c == '?';
    }
    // Reached only for a value outside the enum.
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string encode(std::string_view text, Place place) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isAllowed(c, place)) {
            out += ch;
        } else {
            out += '%';
            // Upper-case hex of each byte: a space (0x20) becomes "%20", and the UTF-8 bytes C3 A9
            // of "é" become "%C3%A9".
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow '%', so "%4" at the end or "%G1" stays as it is. '+' is not
        // turned into a space.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // Either hex case decodes: "%2f" and "%2F" both give '/'.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace platform::percent
