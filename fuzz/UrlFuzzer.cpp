// Fuzzes URL parsing, URL components and percent-encoding.
// - A parsed URL's text parses again to the same URL; its components rebuild a URL.
// - Components parsed from text give text that parses to the same components.
// - Plain text set as a path or as query items reads back as it was set.
// - Decoding undoes encoding for every place, and encoding leaves no "%" that is not an escape.
#include "fuzz/FuzzRequire.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlComponents.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

using fuzzing::require;
namespace percent = platform::percent;

namespace {

bool escapesAreWellFormed(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
    }
    return true;
}

void checkPercentEncoding(const std::string& text) {
    for (auto place : {percent::Place::path, percent::Place::host, percent::Place::queryItem, percent::Place::fragment}) {
        auto encoded = percent::encode(text, place);
        require(escapesAreWellFormed(encoded), "encoding writes only whole escapes");
        require(percent::decode(encoded) == text, "decoding undoes encoding");
    }
}

void checkUrl(const std::string& text) {
    auto url = platform::Url::parse(text);
    if (!url) return;
    auto again = platform::Url::parse(url->absoluteString());
    require(again.has_value() && *again == *url, "a URL's text parses to the same URL");
    require(again->scheme() == url->scheme() && again->host() == url->host() && again->port() == url->port() &&
                again->query() == url->query() && again->fragment() == url->fragment(),
            "a URL's text parses to the same parts");
    platform::UrlComponents components(*url);
    (void)components.url();
    (void)url->lastPathComponent();
    (void)url->deletingLastPathComponent();
}

void checkComponents(const std::string& text) {
    auto components = platform::UrlComponents::parse(text);
    if (!components) return;
    auto written = components->string();
    auto again = platform::UrlComponents::parse(written);
    require(again.has_value(), "components' text parses");
    require(again->string() == written, "components' text is stable");
    (void)components->queryItems();
}

void checkPlainPieces(const std::string& text) {
    platform::UrlComponents components;
    components.setScheme("https");
    components.setHost("example.com");
    components.setPath("/" + text);
    require(components.path() == "/" + text, "a plain path reads back");
    components.setQueryItems(std::vector<platform::UrlQueryItem>{{text, text}, {"k", std::nullopt}});
    auto items = components.queryItems();
    require(items && items->size() == 2 && (*items)[0].name == text && (*items)[0].value == text,
            "plain query items read back");
    components.setFragment(text);
    require(components.fragment() == text, "a plain fragment reads back");
    if (auto url = components.url()) {
        require(url->host() == std::optional<std::string>("example.com"), "plain pieces never move the host");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkPercentEncoding(text);
    checkUrl(text);
    checkComponents(text);
    checkPlainPieces(text);
    return 0;
}
