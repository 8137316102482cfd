/*
 * Parses an appcast's XML with pugixml into AppcastItem values and picks the newest of them by
 * version. parse checks the size, loads the document, requires an rss root with a channel, then
 * walks the channel's direct item children. Elements and attributes are matched by local name, so
 * any namespace prefix is accepted. field looks for a value on the enclosure first and then on the
 * item, and treats blank text as missing. newestItem ranks the items with VersionComparator.
 */
#include "platform/updates/Appcast.h"

#include "platform/updates/VersionComparator.h"

#include <pugixml.hpp>


namespace platform {

namespace {

// The name without its namespace prefix.
std::string_view localName(const char* name) {
    std::string_view text(name);
    // The last colon counts, so "sparkle:version" gives "version"; a name without a colon is
    // returned whole.
    const auto colon = text.rfind(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

// The first matching element child wins; when none matches, the default pugi node comes back,
// which tests false.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name) {
    for (auto child : node.children())
        if (child.type() == pugi::node_element && localName(child.name()) == name) return child;
    return {};
}

std::optional<std::string> attributeNamed(const pugi::xml_node& node, std::string_view name) {
    // Attributes are matched by local name too, and the first one that matches wins.
    for (auto attribute : node.attributes())
        if (localName(attribute.name()) == name) return std::string(attribute.value());
    return std::nullopt;
}

std::optional<std::string> trimmed(std::string_view text) {
    // Empty or all-whitespace text gives none, which is how blank values count as missing; "
    // 1.2\n" gives "1.2".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The enclosure's attribute, else the item's element of that name; blank counts as missing.
std::optional<std::string> field(const pugi::xml_node& item, const pugi::xml_node& enclosure, std::string_view name) {
    // A blank enclosure attribute falls through to the item's element.
    if (enclosure)
        if (auto value = attributeNamed(enclosure, name))
            if (auto text = trimmed(*value)) return text;
    // A present but blank element gives none, and nothing else is tried.
    if (auto element = childNamed(item, name)) return trimmed(element.child_value());
    return std::nullopt;
}

std::optional<Url> urlOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto url = Url::parse(*text);
    // Text that does not parse, or that parses without a scheme (for example "notes.html"), gives
    // no URL.
    if (!url || url->scheme().empty()) return std::nullopt;
    return url;
}

} // namespace

AppcastParseResult Appcast::parse(std::string_view xml) {
    // The size is checked before any parsing.
    if (xml.size() > maximumSize) return {std::nullopt, "the feed is too large"};
    pugi::xml_document document;
    // The default parse expands only the predefined entities; no document type is read.
    const auto parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!parsed) return {std::nullopt, std::string("the feed is not XML: ") + parsed.description()};
    auto rss = document.document_element();
    if (localName(rss.name()) != "rss") return {std::nullopt, "the feed has no rss element"};
    auto channel = childNamed(rss, "channel");
    if (!channel) return {std::nullopt, "the feed has no channel"};

    std::vector<AppcastItem> items;
    // Only direct children of the channel are read; nested items are not.
    for (auto node : channel.children()) {
        if (node.type() != pugi::node_element || localName(node.name()) != "item") continue;
        auto enclosure = childNamed(node, "enclosure");
        auto version = field(node, enclosure, "version");
        if (!version) continue;
        AppcastItem item;
        item.versionString = std::move(*version);
        item.shortVersionString = field(node, enclosure, "shortVersionString");
        // A title element that is blank yields "", and no title element leaves the default.
        if (auto title = childNamed(node, "title")) item.title = trimmed(title.child_value()).value_or("");
        if (enclosure) item.fileUrl = urlOf(attributeNamed(enclosure, "url"));
        if (auto notes = childNamed(node, "releaseNotesLink")) item.releaseNotesUrl = urlOf(trimmed(notes.child_value()));
        // Passing an empty node as the enclosure makes field read only the item's element.
        item.minimumSystemVersion = field(node, {}, "minimumSystemVersion");
        items.push_back(std::move(item));
    }
    // A channel with no usable items is not a failure: it yields an appcast with an empty list.
    return {Appcast(std::move(items)), {}};
}

const AppcastItem* Appcast::newestItem() const {
    const AppcastItem* newest = nullptr;
    for (const auto& item : items_)
        if (!newest || VersionComparator::compare(item.versionString, newest->versionString) > 0) newest = &item;
    return newest;
}

} // namespace platform
