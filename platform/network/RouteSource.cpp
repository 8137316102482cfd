/*
 * Provides the system RouteSource: the two routing tables are read whole from /proc, and an
 * interface's link is assembled from its flags (by ioctl, or from sysfs when no socket can be
 * made), its operstate file and its uevent tags. Nothing is cached, so each call sees the kernel's
 * current state.
 */
#include "platform/network/RouteSource.h"

#include <fstream>
#include <net/if.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

// A file that cannot be opened or fails mid-read gives none, so callers can tell unreadable from
// empty.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// sysfs values end in a newline, so "up\n" becomes "up" before link() compares it.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Interface flags through SIOCGIFFLAGS; when no socket can be made (a sandbox without inet
// sockets), the sysfs copy of the same flags, which lacks IFF_RUNNING: then the operational
// state stands in for it.
std::optional<unsigned> interfaceFlags(const std::string& name, bool& runningKnown) {
    runningKnown = false;
    // ifr_name holds IFNAMSIZ bytes including the terminating zero, so a longer name is refused
    // before the memcpy; the zero-initialised request supplies the terminator.
    if (name.empty() || name.size() >= IFNAMSIZ) return std::nullopt;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        ifreq request{};
        std::memcpy(request.ifr_name, name.data(), name.size());
        int result = ::ioctl(fd, SIOCGIFFLAGS, &request);
        ::close(fd);
        // The socket is already closed here, so a failed ioctl cannot leak it; failure means the
        // interface cannot be asked, and the link is reported as none.
        if (result != 0) return std::nullopt;
        runningKnown = true;
        // ifr_flags is a short; going through unsigned short keeps a set top bit from
        // sign-extending into the result.
        return static_cast<unsigned short>(request.ifr_flags);
    }
    auto text = readFile("/sys/class/net/" + name + "/flags");
    if (!text) return std::nullopt;
    try {
        // The sysfs flags file holds hex with a 0x prefix, which stoul in base 16 accepts,
        // stopping at the newline.
        return static_cast<unsigned>(std::stoul(*text, nullptr, 16));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

class SystemRouteSource final : public RouteSource {
public:
    std::optional<std::string> ipv4Routes() const override { return readFile("/proc/net/route"); }
    std::optional<std::string> ipv6Routes() const override { return readFile("/proc/net/ipv6_route"); }

    std::optional<InterfaceLink> link(const std::string& interfaceName) const override {
        // A name with a slash would leave /sys/class/net; the kernel never makes one.
        if (interfaceName.find('/') != std::string::npos || interfaceName == "." || interfaceName == "..")
            return std::nullopt;
        bool runningKnown = false;
        auto flags = interfaceFlags(interfaceName, runningKnown);
        if (!flags) return std::nullopt;
        const std::string sys = "/sys/class/net/" + interfaceName;
        InterfaceLink link;
        link.up = (*flags & IFF_UP) != 0;
        link.loopback = (*flags & IFF_LOOPBACK) != 0;
        link.pointToPoint = (*flags & IFF_POINTOPOINT) != 0;
        link.operState = trimmed(readFile(sys + "/operstate").value_or(""));
        // Without the ioctl the running bit is unknown, so operState decides: "up" and "unknown"
        // count as running, anything else, an empty string from an unreadable file included, does
        // not.
        link.running = runningKnown ? (*flags & IFF_RUNNING) != 0
                                    : (link.operState == "up" || link.operState == "unknown");
        // A missing uevent file leaves wwan false; only an exact DEVTYPE=wwan line sets it.
        if (auto uevent = readFile(sys + "/uevent")) {
            std::istringstream lines(*uevent);
            for (std::string line; std::getline(lines, line);)
                if (line == "DEVTYPE=wwan") link.wwan = true;
        }
        return link;
    }
};

} // namespace

std::shared_ptr<const RouteSource> RouteSource::system() {
    // The shared_ptr is allocated once and never freed, so the source survives static destruction
    // and objects still holding it at exit stay valid.
    static auto* source = new std::shared_ptr<const RouteSource>(std::make_shared<SystemRouteSource>());
    return *source;
}

} // namespace platform
