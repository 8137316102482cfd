#pragma once
// One release in an appcast: its version (compared with the bundle's CFBundleVersion), the text
// shown for it, and what the feed says about it. Plain value; any thread.
#include "platform/foundation/Url.h"

#include <optional>
#include <string>

namespace platform {

struct AppcastItem {
    std::string title;
    std::string versionString;                       // the build's version; never empty
    std::optional<std::string> shortVersionString;   // the version shown to people, when given
    std::optional<Url> fileUrl;                      // the enclosure; never downloaded here
    std::optional<Url> releaseNotesUrl;
    std::optional<std::string> minimumSystemVersion;

    // The text shown for the item: the short version, else the version.
    const std::string& displayVersionString() const { return shortVersionString ? *shortVersionString : versionString; }
};

} // namespace platform
