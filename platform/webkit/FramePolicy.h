#pragma once
// What a page's frame may load, by the web's rules: a frame of an https page loads over https
// only (no mixed content); a page that is not on this computer never frames a service of this
// computer (private network access), decided on the host's address however it is spelled, by
// loopback or by an address of one of its interfaces (read when the frame is judged, or once for
// many frames through a snapshot); a file: frame only for a local page of the application's own
// bundle, and only inside that bundle. Other schemes are never loaded into frames. Any thread.
#include <optional>
#include <string>

namespace platform {

class ThisComputerSnapshot;
class Url;

class FramePolicy {
public:
    // Why a frame of `page` may not load `frame`, or none when it may.
    static std::optional<std::string> refusal(const Url& page, const Url& frame);
    static std::optional<std::string> refusal(const Url& page, const Url& frame, ThisComputerSnapshot& thisComputer);
    // Whether a page comes from this computer (a file, a loopback host or one of its own
    // addresses): only such a page's frames may reach this computer's services.
    static bool isOnThisComputer(const Url& page);
    static bool isOnThisComputer(const Url& page, ThisComputerSnapshot& thisComputer);
    // Whether a frame's host names this computer: loopback, or an address of its interfaces now.
    static bool reachesThisComputer(const Url& frame);
    static bool reachesThisComputer(const Url& frame, ThisComputerSnapshot& thisComputer);
};

} // namespace platform
