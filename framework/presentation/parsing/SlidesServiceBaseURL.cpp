/*
 * Reads the slides service base URL from the main bundle's info dictionary once and checks it,
 * keeping either the URL or a text reason for refusing it. check accepts only text that parses
 * both as URL components and as a URL, has a host, has no '@' anywhere, uses https or uses http on
 * a loopback host, and has no path beyond '/', no query and no fragment. fromMainBundle caches the
 * result for the life of the process, and logRefusal reports a refusal through a logger.
 */
#include "framework/presentation/parsing/SlidesServiceBaseURL.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UrlComponents.h"
#include "platform/network/UrlLoader.h"

#include <algorithm>
#include <cctype>

namespace velmora {

namespace {

std::string lowercased(std::string text) {
    // Each byte goes through unsigned char first, since std::tolower on a negative char value is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

SlidesServiceBaseURL::Checked refused(std::string why) { return {std::nullopt, std::move(why)}; }

} // namespace

SlidesServiceBaseURL::Checked SlidesServiceBaseURL::check(const platform::Value& setting) {
    auto text = setting.stringValue();
    if (!text) return refused("the setting is missing or not text");
    auto components = platform::UrlComponents::parse(*text);
    auto url = platform::Url::parse(*text);
    if (!components || !url) return refused("\"" + *text + "\" is not a URL");

    // Lowercasing lets HTTPS pass as https; a missing scheme becomes empty text and fails both
    // scheme tests below.
    const std::string scheme = lowercased(components->scheme().value_or(""));
    const auto host = components->percentEncodedHost();
    if (!host || host->empty()) return refused("\"" + *text + "\" has no host");
    // The whole text is searched, so an '@' anywhere, not only in user information, refuses the
    // setting.
    if (text->find('@') != std::string::npos) return refused("\"" + *text + "\" carries user information");
    if (scheme == "http") {
        if (!platform::UrlLoader::isLoopbackHost(*host)) return refused("\"" + *text + "\" uses http on a host that is not loopback");
    } else if (scheme != "https") {
        return refused("\"" + *text + "\" is neither https nor http on a loopback host");
    }
    const auto& path = components->percentEncodedPath();
    // Example: a trailing '/' is allowed, but '/v1' is refused.
    if (!path.empty() && path != "/") return refused("\"" + *text + "\" has a path");
    if (components->percentEncodedQuery()) return refused("\"" + *text + "\" has a query");
    if (components->percentEncodedFragment()) return refused("\"" + *text + "\" has a fragment");
    // The Url parsed from the text is kept, not a value rebuilt from the components.
    return {std::move(url), {}};
}

const SlidesServiceBaseURL::Checked& SlidesServiceBaseURL::fromMainBundle() {
    // Leaked: read from the monitor's and the main thread until the process ends.
    static const auto* checked = [] {
        auto bundle = platform::Bundle::main();
        // Without a main bundle, an empty Value is checked.
        return new Checked(check(bundle ? bundle->objectForInfoDictionaryKey(infoDictionaryKey) : platform::Value()));
    }();
    return *checked;
}

bool SlidesServiceBaseURL::logRefusal(const LoggerProtocol& logger) {
    const auto& checked = fromMainBundle();
    // An accepted setting logs nothing; a refused one is logged again on every call, each time
    // with the same single sender object.
    if (checked.url) return true;
    static const auto* sender = new SlidesServiceBaseURL();
    logger.log(LogLevel::error, *sender,
               "slides service base URL refused (" + infoDictionaryKey + "): " + checked.refusal +
                   "; no poll page will be shown");
    return false;
}

} // namespace velmora
