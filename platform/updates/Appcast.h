#pragma once
// A loaded appcast (an RSS feed of releases). parse() reads the feed's XML: the channel's items
// that name a version, either as an attribute "version" of their enclosure or as an element
// "version" of the item, under any namespace prefix (the usual one is "sparkle:"); "shortVersionString"
// likewise. Items without a version are left out. The text is not a feed (not XML, no
// rss/channel, or larger than maximumSize): none, with the reason. Immutable; any thread.
#include "platform/foundation/Object.h"
#include "platform/updates/AppcastItem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AppcastParseResult;

class Appcast : public Object {
public:
    // Feeds are a few kilobytes; anything this large is not one.
    static constexpr std::size_t maximumSize = 4u << 20;

    explicit Appcast(std::vector<AppcastItem> items) : items_(std::move(items)) {}

    static AppcastParseResult parse(std::string_view xml);

    // In feed order.
    const std::vector<AppcastItem>& items() const { return items_; }
    // The item with the highest version (the first of equals); none for an empty feed.
    const AppcastItem* newestItem() const;

private:
    std::vector<AppcastItem> items_;
};

struct AppcastParseResult {
    std::optional<Appcast> appcast;
    std::string failure;  // why it is none
};

} // namespace platform
