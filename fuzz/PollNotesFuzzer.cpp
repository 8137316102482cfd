// Fuzzes presenter notes through the poll code parser and the poll page URL, and the base URL
// setting check. Whatever the notes hold, the page must stay on the slides service's origin and
// carry neither query nor fragment, and its decoded path must be exactly "/" + code.
#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSource.h"
#include "framework/presentation/parsing/PollSpecifications.h"
#include "framework/presentation/parsing/PollSpecificationsParser.h"
#include "framework/presentation/parsing/SlidesServiceBaseURL.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlComponents.h"
#include "fuzz/FuzzInvariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using velmora::fuzzing::require;

void checkPollPage(const std::string& notes) {
    static const auto base = *platform::Url::parse("https://slides.example.com");
    static const velmora::PollSpecificationsParser parser({});
    const velmora::SlideDetails slide(std::make_shared<velmora::PresentationDetails>(std::nullopt), 1, notes,
                                      std::make_shared<velmora::SlideSource>(velmora::SlideSourceId::pid(1), nullptr));
    auto specifications = parser.parse(slide);
    if (!specifications) return;
    const auto& parsed = static_cast<const velmora::PollSpecifications&>(*specifications);
    require(notes.find(parsed.code()) != std::string::npos, "code comes from the notes");

    auto url = velmora::PollSpecifications::pollPageUrl(base, parsed.code(), parsed.extensions());
    require(url.has_value(), "a code always makes a URL");
    require(url->scheme() == "https", "scheme kept");
    require(url->host() == std::optional<std::string>("slides.example.com"), "host kept");
    require(!url->port(), "no port added");
    require(!url->query(), "no query from notes");
    require(!url->fragment(), "no fragment from notes");
    // Read through the components: the URL's own path reading drops a trailing "/".
    require(platform::UrlComponents(*url).path() == "/" + parsed.code(), "path is the code");
    auto reparsed = platform::Url::parse(url->absoluteString());
    require(reparsed && reparsed->host() == url->host(), "the URL text reads back to the same origin");
}

void checkBaseSetting(const std::string& text) {
    const auto checked = velmora::SlidesServiceBaseURL::check(platform::Value(text));
    if (!checked.url) return;
    const auto scheme = checked.url->scheme();
    require(scheme == "https" || scheme == "http", "only web schemes are accepted");
    require(checked.url->host().has_value(), "an accepted base has a host");
    require(!checked.url->query() && !checked.url->fragment(), "an accepted base has no query or fragment");
    auto page = velmora::PollSpecifications::pollPageUrl(*checked.url, "code", {});
    require(page && page->host() == checked.url->host(), "pages of an accepted base stay on it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkPollPage(text);
    checkBaseSetting(text);
    return 0;
}
