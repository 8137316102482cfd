/*
 * Pulls scripts, iframe sources and the first title out of HTML text in one forward scan that
 * reads only start tags and skips all other text. When a start tag opens an element whose content
 * is raw text (script, iframe, title, style, textarea, xmp), rawText jumps past the matching end
 * tag, so a '<' inside that content is never read as markup. Attribute values and the title go
 * through decodeEntities, which turns numeric references and six named ones into UTF-8. Script
 * text is kept undecoded.
 */
#include "platform/webkit/PageScanner.h"

#include "platform/foundation/AsciiCase.h"

#include <cctype>
#include <map>
#include <optional>

namespace platform {

namespace {

// Tab, line feed, form feed, carriage return and space; a vertical tab is not a separator here.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Position of `needle` (lower-case) in `text` from `from`, ignoring case; npos when absent.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    // Only the text's characters are folded, so a needle with an upper-case letter never matches.
    if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < needle.size() && asciiLowercase(text[i + j]) == needle[j]) ++j;
        if (j == needle.size()) return i;
    }
    return std::string_view::npos;
}

void appendUtf8(std::string& out, unsigned long code) {
    // Zero, surrogates and values beyond U+10FFFF become U+FFFD; e.g. 0xE9 gives C3 A9 and 0x20AC
    // gives E2 82 AC.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

struct Tag {
    std::string name;  // lower-case
    std::map<std::string, std::string> attributes;  // names lower-case; first one wins
    std::size_t end = 0;  // just past the '>' (or the text's end)
};

// Reads a start tag whose '<' is at `start`; none when no tag name follows.
std::optional<Tag> readStartTag(std::string_view html, std::size_t start) {
    std::size_t i = start + 1;
    // A '<' followed by anything but a letter (an end tag, '<!', '< ') is not a start tag.
    if (i >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i]))) return std::nullopt;
    Tag tag;
    while (i < html.size() && !isSpace(html[i]) && html[i] != '>' && html[i] != '/') tag.name += asciiLowercase(html[i++]);
    while (i < html.size()) {
        while (i < html.size() && (isSpace(html[i]) || html[i] == '/')) ++i;
        if (i >= html.size()) break;
        if (html[i] == '>') {
            ++i;
            tag.end = i;
            return tag;
        }
        std::string name;
        // A '/' ends a name only after its first character, while '=' and '>' end it at once.
        while (i < html.size() && !isSpace(html[i]) && html[i] != '>' && html[i] != '=' &&
               !(html[i] == '/' && !name.empty()))
            name += asciiLowercase(html[i++]);
        while (i < html.size() && isSpace(html[i])) ++i;
        std::string value;
        // An attribute without '=' gets the empty value.
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && isSpace(html[i])) ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                const auto close = html.find(quote, i);
                // An unclosed quote takes the value to the text's end, which also ends the tag.
                const auto stop = close == std::string_view::npos ? html.size() : close;
                value = PageScanner::decodeEntities(html.substr(i, stop - i));
                i = close == std::string_view::npos ? html.size() : close + 1;
            } else {
                const auto from = i;
                while (i < html.size() && !isSpace(html[i]) && html[i] != '>') ++i;
                value = PageScanner::decodeEntities(html.substr(from, i - from));
            }
        }
        // An empty name, as from a stray '=', is dropped; emplace keeps the first of duplicate
        // names.
        if (!name.empty()) tag.attributes.emplace(std::move(name), std::move(value));
    }
    // A tag cut off by the text's end still counts and ends at the text's end.
    tag.end = html.size();
    return tag;
}

// The raw text of an element from `from` to its end tag; `next` is set past the end tag.
std::string_view rawText(std::string_view html, std::size_t from, const std::string& name, std::size_t& next) {
    // The end tag is matched ignoring case, so '</SCRIPT>' ends a script; this relies on `name`
    // being lower-case.
    const std::string endTag = "</" + name;
    std::size_t at = from;
    while (true) {
        at = findIgnoringCase(html, endTag, at);
        if (at == std::string_view::npos) {
            // Without an end tag, the element runs to the text's end.
            next = html.size();
            return html.substr(from);
        }
        const std::size_t after = at + endTag.size();
        // The name must end here: '</scripts>' is passed over, while '</script >' and '</script/>'
        // end the element.
        if (after >= html.size() || isSpace(html[after]) || html[after] == '>' || html[after] == '/') break;
        at = after;
    }
    const auto close = html.find('>', at);
    // An end tag missing its '>' ends the scan.
    next = close == std::string_view::npos ? html.size() : close + 1;
    return html.substr(from, at - from);
}

bool isJavaScriptType(const std::map<std::string, std::string>& attributes) {
    auto it = attributes.find("type");
    // No type attribute, or one that is only whitespace, means JavaScript; any type outside the
    // listed ones, such as module, is not JavaScript here.
    if (it == attributes.end()) return true;
    std::string type = asciiLowercase(it->second);
    while (!type.empty() && isSpace(type.back())) type.pop_back();
    while (!type.empty() && isSpace(type.front())) type.erase(type.begin());
    return type.empty() || type == "text/javascript" || type == "application/javascript" ||
           type == "application/x-javascript" || type == "text/ecmascript" || type == "application/ecmascript";
}

// Trims whitespace at both ends and turns each inner run into one space; e.g. '  a \n b  ' gives
// 'a b'.
std::string collapsed(const std::string& text) {
    std::string out;
    bool pendingSpace = false;
    for (char c : text) {
        if (isSpace(c)) {
            // Whitespace before the first kept character never produces a space, and trailing
            // whitespace is never flushed.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

} // namespace

std::string PageScanner::decodeEntities(std::string_view text) {
    // Only these six names are known and they match case-sensitively; std::less<> lets a
    // string_view look them up without a copy.
    static const std::map<std::string, std::string, std::less<>> named{
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const auto semicolon = text.find(';', i + 1);
        // A reference is tried only when a ';' lies at most ten characters after the '&';
        // otherwise the '&' is copied and the scan moves on by one character.
        if (semicolon == std::string_view::npos || semicolon - i > 10) {
            out += text[i++];
            continue;
        }
        const auto body = text.substr(i + 1, semicolon - i - 1);
        // '&#65;' and '&#x41;' both give 'A'; '&#;' and '&#x;' have no digits and stay literal.
        if (body.size() >= 2 && body[0] == '#') {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const auto digits = body.substr(hex ? 2 : 1);
            unsigned long code = 0;
            bool valid = !digits.empty();
            for (char c : digits) {
                const int digit = std::isdigit(static_cast<unsigned char>(c))              ? c - '0'
                                  : hex && std::isxdigit(static_cast<unsigned char>(c)) ? asciiLowercase(c) - 'a' + 10
                                                                                         : -1;
                if (digit < 0) {
                    valid = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
                // Clamping keeps any longer run of digits just above the Unicode range, so it
                // decodes to U+FFFD.
                if (code > 0x10FFFF) code = 0x110000;  // stays invalid, never overflows
            }
            if (valid) {
                appendUtf8(out, code);
                i = semicolon + 1;
                continue;
            }
        } else if (auto it = named.find(body); it != named.end()) {
            out += it->second;
            i = semicolon + 1;
            continue;
        }
        // An unknown or malformed reference is copied as text, so '&bogus;' stays as written.
        out += text[i++];
    }
    return out;
}

ScannedPage PageScanner::scan(std::string_view html) {
    ScannedPage page;
    bool haveTitle = false;
    std::size_t i = 0;
    while (i < html.size()) {
        const auto open = html.find('<', i);
        if (open == std::string_view::npos) break;
        // An unclosed comment hides the rest of the text.
        if (html.compare(open, 4, "<!--") == 0) {
            const auto close = html.find("-->", open + 4);
            i = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        auto tag = readStartTag(html, open);
        if (!tag) {
            // Plain text, end tags and declarations are stepped over one character at a time; only
            // start tags move the scan forward in larger steps.
            i = open + 1;
            continue;
        }
        i = tag->end;
        if (tag->name == "script") {
            const auto text = rawText(html, i, "script", i);
            // External scripts and non-JavaScript types are left out, but their text is still
            // consumed so it is not scanned as markup.
            if (!tag->attributes.count("src") && isJavaScriptType(tag->attributes)) page.scripts.emplace_back(text);
        } else if (tag->name == "iframe") {
            // A source over the length limit, or past the count limit, is dropped silently; the
            // iframe's own content is skipped as raw text either way.
            if (auto src = tag->attributes.find("src"); src != tag->attributes.end() &&
                                                         src->second.size() <= maximumIframeSourceLength &&
                                                         page.iframeSources.size() < maximumIframeSources)
                page.iframeSources.push_back(std::move(src->second));
            rawText(html, i, "iframe", i);
        } else if (tag->name == "title") {
            const auto text = rawText(html, i, "title", i);
            // Only the first title counts; later titles are consumed and ignored.
            if (!haveTitle) page.title = collapsed(decodeEntities(text));
            haveTitle = true;
        } else if (tag->name == "style" || tag->name == "textarea" || tag->name == "xmp") {
            // The content of these elements is skipped so markup-looking text inside them is not
            // scanned.
            rawText(html, i, tag->name, i);
        }
    }
    return page;
}

} // namespace platform
