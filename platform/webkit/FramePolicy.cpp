/*
 * Decides whether a frame may load a URL by looking at the frame's scheme first and returning the
 * first refusal that applies. A file: frame is checked against the page's scheme, the URL's host
 * and the main bundle's folder. A web frame is checked against the page's scheme, and against
 * whether a page not on this computer reaches this computer. Each overload without a snapshot
 * makes a fresh ThisComputerSnapshot and hands it to the overload that takes one, so a caller
 * judging many frames can share one snapshot.
 */
#include "platform/webkit/FramePolicy.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Url.h"
#include "platform/network/ThisComputerSnapshot.h"

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// Whether a file: URL names a file inside the main bundle, after links and dot segments.
bool insideOwnBundle(const Url& url) {
    // Without a main bundle, no file counts as inside it.
    const auto bundle = Bundle::main();
    if (!bundle) return false;
    std::error_code error;
    // Both paths are resolved the same way before they are compared, so links and '..' segments
    // are judged by where they lead; any error counts as outside.
    const auto root = std::filesystem::weakly_canonical(bundle->url().path(), error);
    if (error || root.empty()) return false;
    const auto file = std::filesystem::weakly_canonical(url.path(), error);
    if (error) return false;
    const auto relative = file.lexically_relative(root);
    // A result that is empty means the paths share no root, '.' is the bundle folder itself, and a
    // leading '..' leaves it; e.g. root /A.app with file /A.app/x.html gives 'x.html', which
    // passes.
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

} // namespace

bool FramePolicy::isOnThisComputer(const Url& page) {
    ThisComputerSnapshot thisComputer;
    return isOnThisComputer(page, thisComputer);
}

bool FramePolicy::isOnThisComputer(const Url& page, ThisComputerSnapshot& thisComputer) {
    // Any file: page counts as on this computer, with no host check.
    if (page.scheme() == "file") return true;
    // Loopback, or one of this computer's own addresses: a page served from here.
    const auto host = page.host();
    return host && thisComputer.isServedByThisComputer(*host);
}

bool FramePolicy::reachesThisComputer(const Url& frame) {
    ThisComputerSnapshot thisComputer;
    return reachesThisComputer(frame, thisComputer);
}

bool FramePolicy::reachesThisComputer(const Url& frame, ThisComputerSnapshot& thisComputer) {
    const auto host = frame.host();
    return host && thisComputer.isOwnHost(*host);
}

std::optional<std::string> FramePolicy::refusal(const Url& page, const Url& frame) {
    ThisComputerSnapshot thisComputer;
    return refusal(page, frame, thisComputer);
}

std::optional<std::string> FramePolicy::refusal(const Url& page, const Url& frame, ThisComputerSnapshot& thisComputer) {
    const auto pageScheme = page.scheme();
    const auto scheme = frame.scheme();
    if (scheme == "file") {
        if (pageScheme != "file") return "a local file in a web page";
        if (const auto host = frame.host(); host && !host->empty() && *host != "localhost")
            return "a file of another computer";
        if (!insideOwnBundle(frame)) return "a local file outside the application";
        return std::nullopt;
    }
    // Only http and https get past here; e.g. a data: frame gives 'scheme data is not loaded into
    // frames'.
    if (scheme != "https" && scheme != "http") return "scheme " + scheme + " is not loaded into frames";
    if (pageScheme == "https" && scheme != "https") return "plain http in an https page";
    // Page and frame are judged against the same snapshot the caller passed.
    if (!isOnThisComputer(page, thisComputer) && reachesThisComputer(frame, thisComputer))
        return "a service of this computer in a web page";
    return std::nullopt;
}

} // namespace platform
