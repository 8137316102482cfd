// A venue whose name server never answers: the application runs in a private mount namespace
// whose resolv.conf names a resolver of this test that swallows every query. A poll page whose
// frames wait on such names holds up nothing else: the next poll set's page is served at once.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto eventTimeout = 60s;  // sanitizer builds start slowly
// How long the application's resolver waits for an answer: far longer than any bound below, so a
// load that waits behind a lookup shows.
constexpr int lookupSeconds = 30;

// The seconds at the start of a trace line.
double timeOf(const std::string& line) { return std::stod(line); }

// A name server on a loopback address of its own (port 53, as resolv.conf cannot name another)
// that reads every query and answers none.
class SwallowingResolver {
public:
    // None, with the reason, when no address could be bound.
    static std::unique_ptr<SwallowingResolver> start(std::string& reason) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            reason = std::string("no UDP socket: ") + std::strerror(errno);
            return nullptr;
        }
        // Addresses of 127.53.0.0/16 picked by process id, so tests running at once do not meet.
        const auto pid = static_cast<unsigned>(::getpid());
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            const unsigned host = (pid + attempt * 7919u) % (254u * 256u);
            const std::string address = "127.53." + std::to_string(host / 254u) + "." + std::to_string(host % 254u + 1u);
            sockaddr_in bound{};
            bound.sin_family = AF_INET;
            bound.sin_port = htons(53);
            ::inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0)
                return std::unique_ptr<SwallowingResolver>(new SwallowingResolver(fd, address));
            if (errno != EADDRINUSE) {
                reason = "cannot bind a name server on " + address + ":53: " + std::strerror(errno);
                break;
            }
        }
        if (reason.empty()) reason = "no free loopback address for a name server";
        ::close(fd);
        return nullptr;
    }
    ~SwallowingResolver() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    const std::string& address() const { return address_; }
    int queries() const { return queries_.load(); }

private:
    SwallowingResolver(int fd, std::string address) : fd_(fd), address_(std::move(address)) {
        thread_ = std::thread([this] {
            char datagram[1500];
            while (!stop_) {
                pollfd ready{fd_, POLLIN, 0};
                if (::poll(&ready, 1, 100) > 0 && ::recv(fd_, datagram, sizeof datagram, MSG_DONTWAIT) > 0) ++queries_;
            }
        });
    }

    int fd_;
    std::string address_;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

constexpr const char* unshare = "/usr/bin/unshare";

// The arguments that run a program with `resolvConf` in place of /etc/resolv.conf, in a user and
// mount namespace of its own (the program's own process id stays the one started).
std::vector<std::string> withResolvConf(const std::filesystem::path& resolvConf) {
    return {"--user", "--map-root-user", "--mount", "--", "/bin/sh", "-c",
            "mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"", resolvConf.string()};
}

// Why no such namespace can be made here; none when one can.
std::optional<std::string> privateResolvConfUnavailable(const std::filesystem::path& resolvConf) {
    if (::access(unshare, X_OK) != 0) return std::string("no ") + unshare;
    std::string command = unshare;
    for (const auto& argument : withResolvConf(resolvConf)) command += " '" + argument + "'";
    command += " /bin/true 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "cannot bind-mount resolv.conf in a private user and mount namespace";
    return std::nullopt;
}

TEST(DeadNameServer, APollPageWaitingOnDeadNamesHoldsUpNeitherTheNextPageNorItsLoadingPage) {
    std::string reason;
    auto resolver = SwallowingResolver::start(reason);
    if (!resolver) GTEST_SKIP() << reason;
    AppBundleCopy bundle(".e2e-deadnames" + std::to_string(::getpid()));
    const auto resolvConf = bundle.folder() / "resolv.conf";
    std::ofstream(resolvConf) << "nameserver " << resolver->address() << "\noptions timeout:" << lookupSeconds
                              << " attempts:1\n";
    if (const auto unavailable = privateResolvConfUnavailable(resolvConf)) GTEST_SKIP() << *unavailable;

    // More frames than loads ever ran side by side, each at a name only the name server could answer.
    std::string deadPage = "<html><head><title>Dead</title></head><body>";
    for (int frame = 0; frame < 12; ++frame)
        deadPage += "<iframe src=\\\"https://frame" + std::to_string(frame) + ".dead-venue.test/\\\"></iframe>";
    deadPage += "</body></html>";
    const auto scenarioPath = bundle.folder() / "scenario.json";
    std::ofstream(scenarioPath) << R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
        "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>dead</vlm>" }, { "notes": "<vlm>next</vlm>" },
                      { "notes": "End" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com",
                   "pages": { "/dead": ")" + deadPage + R"(",
                              "/next": "<html><head><title>Next</title></head><body>vote</body></html>" } } ],
      "timeline": [
        { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 },
        { "at": 1.5, "action": "key", "key": "right" },
        { "at": 4.0, "action": "key", "key": "right" },
        { "at": 7.0, "action": "quit", "application": "powerpoint" },
        { "at": 7.5, "action": "quitDemo" } ] })";
    std::vector<std::string> arguments = withResolvConf(resolvConf);
    arguments.push_back(bundle.executable().string());
    arguments.push_back("--skipApplicationFolderCheck");
    AppProcess app(unshare, arguments, bundle.environment(scenarioPath.string()), bundle.folder() / "main.stderr");
    auto expect = [&](const std::string& text, std::size_t from = 0) {
        auto line = app.waitForLine(text, eventTimeout, from);
        EXPECT_TRUE(line) << "no line with: " << text << "\n" << ::testing::PrintToString(app.lines());
        return line.value_or("0");
    };

    expect("now showing poll page https://slides.velmora.com/dead");
    expect("input: right arrow to Velmora");
    expect("powerpoint: slide 3 of 4");
    // From the slide change on: one read of the trace may already have brought the lines after it.
    const auto& lines = app.lines();
    const auto nextSet = static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.find("powerpoint: slide 3 of 4") != std::string::npos; }) -
        lines.begin());
    // The next set opens on its loading page, which loads at once; its poll page is asked for and
    // served at once.
    const auto opened = expect("window: opened", nextSet);
    EXPECT_NE(opened.find("showing loading page"), std::string::npos) << opened;
    const auto loadingPage = expect("loading-backup.html", nextSet);
    EXPECT_NE(loadingPage.find("page: loaded file://"), std::string::npos) << loadingPage;
    const auto served = expect("site: served https://slides.velmora.com/next", nextSet);
    expect("now showing poll page https://slides.velmora.com/next");
    const double seconds = timeOf(served) - timeOf(opened);
    std::fprintf(stderr, "poll set opening to its page served, behind dead names: %.3f s; its loading page loaded after %.3f s "
                         "(%d queries swallowed)\n", seconds, timeOf(loadingPage) - timeOf(opened), resolver->queries());
    RecordProperty("openingToServedMs", static_cast<int>(seconds * 1000));
    EXPECT_GT(resolver->queries(), 0) << "the frames' names went to the swallowing name server";
    EXPECT_LT(seconds, 1.0) << "far below the name lookup's " << lookupSeconds << " s";
    EXPECT_EQ(app.waitForExit(eventTimeout), 0) << bundle.stderrOf("main");
}

} // namespace
} // namespace velmora::e2e
