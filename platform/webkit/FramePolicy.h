#pragma once
// What a page's frame may load, by the web's rules: a frame of an https page loads over https
// only (no mixed content); a page that is not on this computer never frames a loopback service
// (private network access); a file: frame only for a local page of the application's own bundle,
// and only inside that bundle. Other schemes are never loaded into frames. Any thread.
#include <optional>
#include <string>

namespace platform {

class Url;

class FramePolicy {
public:
    // Why a frame of `page` may not load `frame`, or none when it may.
    static std::optional<std::string> refusal(const Url& page, const Url& frame);
};

} // namespace platform
