// A hostile poll page against the real bundle: a page whose every path answers with more frames
// (bounded; Escape and SIGTERM still act at once), a frame of another computer listing 150,000
// frames (a key and SIGTERM still act at once), and frames that try to reach services of this
// computer under every spelling of its address (refused, no connection made).
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/ProcessState.h"
#include "tests/support/ConnectionCountingListener.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace velmora::e2e {
namespace {

using velmora::testing::ConnectionCountingListener;

using namespace std::chrono_literals;

constexpr auto eventTimeout = 60s;  // sanitizer builds start slowly
// What a person waits at most for Escape or a termination signal to act; the tests allow more
// so that a loaded machine does not fail them, and record the time taken.
constexpr auto actionBound = 6s;

// The seconds at the start of a trace line.
double timeOf(const std::string& line) { return std::stod(line); }

// A page of four frames at paths below its own, whatever its path, with a script that runs for
// as long as it is let.
constexpr const char* bombPage =
    R"(<html><head><title>Bomb</title></head><body><script>var n = 0; while (true) { n++; }</script>)"
    R"(<iframe src="a/"></iframe><iframe src="b/"></iframe><iframe src="c/"></iframe><iframe src="d/"></iframe>)"
    R"(</body></html>)";

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// PowerPoint on one screen; slide 2 carries the poll `code`, whose page the site answers with
// `page` on every path. `more` adds timeline entries.
std::string scenarioWith(const std::string& code, const std::string& page, const std::string& more = {}) {
    std::ostringstream json;
    json << R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
        "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>)"
         << code << R"(</vlm>" }, { "notes": "End" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com", "pages": { "/*": )"
         << jsonString(page) << R"( } } ],
      "timeline": [
        { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 },
        { "at": 1.5, "action": "key", "key": "right" })"
         << more << R"( ] })";
    return json.str();
}


class HostilePage : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& scenarioJson) {
        const auto path = bundle.folder() / "scenario.json";
        std::ofstream(path) << scenarioJson;
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            bundle.environment(path.string()), bundle.folder() / "main.stderr");
    }
    std::string expect(AppProcess& app, const std::string& text, std::size_t from = 0) {
        auto line = app.waitForLine(text, eventTimeout, from);
        EXPECT_TRUE(line) << "no line with: " << text << "\n" << ::testing::PrintToString(app.lines());
        return line.value_or("0");
    }
    static std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    AppBundleCopy bundle{".e2e-hostile" + std::to_string(::getpid())};
};

TEST_F(HostilePage, EscapeClosesTheWindowOfAFrameBombAtOnce) {
    auto app = start(scenarioWith("bomb", bombPage, R"(, { "at": 8.0, "action": "key", "key": "escape" })"));

    expect(*app, "window: opened");
    expect(*app, "(more than 100 frames in one page)");
    const auto escape = expect(*app, "input: escape to Velmora");
    const auto closed = expect(*app, "window: closed");
    const double seconds = timeOf(closed) - timeOf(escape);
    const long peak = peakRssKb(app->pid());  // the whole page has come and gone
    std::cout << "escape to close: " << seconds << " s, peak RSS: " << peak / 1024 << " MiB\n";
    RecordProperty("escapeToCloseMs", static_cast<int>(seconds * 1000));
    RecordProperty("peakRssKb", static_cast<int>(peak));
    EXPECT_LT(seconds, std::chrono::duration<double>(actionBound).count());

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(eventTimeout), 0);
    EXPECT_LE(count(app->lines(), "site: served https://slides.velmora.com/"), 101u);
}

TEST_F(HostilePage, TerminationEndsTheApplicationAtOnceWhileAFrameBombLoads) {
    auto app = start(scenarioWith("bomb", bombPage));

    expect(*app, "(more than 100 frames in one page)");
    const long peak = peakRssKb(app->pid());
    const auto signalled = std::chrono::steady_clock::now();
    app->signal(SIGTERM);
    const auto status = app->waitForExit(eventTimeout);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    const auto served = count(app->lines(), "site: served https://slides.velmora.com/");
    std::cout << "frames served: " << served << ", peak RSS: " << peak / 1024 << " MiB, SIGTERM to exit: " << seconds << " s\n";
    RecordProperty("pagesServed", static_cast<int>(served));
    RecordProperty("peakRssKb", static_cast<int>(peak));
    RecordProperty("terminationToExitMs", static_cast<int>(seconds * 1000));
    EXPECT_EQ(status, 0);
    EXPECT_LT(seconds, std::chrono::duration<double>(actionBound).count());
    EXPECT_LE(served, 101u);  // the poll page and its hundred frames at most
}

// A page of another computer that lists as many frames as 3.9 MB holds, its host an address (each
// frame judged against this computer's interfaces) or a name: frames that name the page itself
// (150,000 of them), sources that are no URL, or plain frames of their own (`#` in the source
// stands for the frame's number).
struct FramePageRow {
    std::string name;
    std::string origin;
    std::string source;
};

void PrintTo(const FramePageRow& row, std::ostream* out) { *out << row.name; }

std::string framePage(const std::string& source) {
    constexpr std::size_t bytes = 3'900'000;  // within the 4 MiB a scenario's file may hold
    std::string page = "<html><head><title>Frames</title></head><body>";
    for (std::size_t number = 0;; ++number) {
        std::string src = source;
        if (const auto at = src.find('#'); at != std::string::npos) src.replace(at, 1, std::to_string(number));
        const std::string frame = "<iframe src=\"" + src + "\"></iframe>";
        if (page.size() + frame.size() > bytes) break;
        page += frame;
    }
    return page + "</body></html>";
}

// Slides 2 and 3 each show a poll page whose one frame is `origin`/f, read from frames.html; the
// presenter moves on to slide 3 at 3.0 s.
constexpr double secondKeyAt = 3.0;
std::string framePageScenario(const std::string& origin) {
    std::ostringstream json;
    json << R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
        "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx",
          "slides": [ { "notes": "Start" }, { "notes": "<vlm>frames</vlm>" }, { "notes": "<vlm>again</vlm>" },
                      { "notes": "End" } ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com", "pages": { "/*": )"
         << jsonString("<html><head><title>Poll</title></head><body><iframe src=\"" + origin + "/f\"></iframe></body></html>")
         << R"( } },
                 { "origin": ")" << origin << R"(", "pages": { "/f": { "file": "frames.html" }, "/p*": "<title>plain</title>" } } ],
      "timeline": [
        { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 },
        { "at": 1.5, "action": "key", "key": "right" },
        { "at": )" << secondKeyAt << R"(, "action": "key", "key": "right" } ] })";
    return json.str();
}

class HostileFramePage : public HostilePage, public ::testing::WithParamInterface<FramePageRow> {
protected:
    // The index just past the first line from `from` on that contains `text` (the end when none).
    static std::size_t after(const AppProcess& app, const std::string& text, std::size_t from = 0) {
        const auto& lines = app.lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i + 1;
        return lines.size();
    }
};

TEST_P(HostileFramePage, AKeyActsAndOneTerminationEndsTheApplicationWhileItLoads) {
    const auto& row = GetParam();
    std::ofstream(bundle.folder() / "frames.html") << framePage(row.source);
    auto app = start(framePageScenario(row.origin));
    const std::string served = "site: served " + row.origin + "/f";

    // The presenter's key, pressed after the first poll page's frame came in (the times are
    // printed): it closes the poll window at once, and the slide moves on.
    const auto first = expect(*app, served);
    const auto key = expect(*app, "input: right arrow to Velmora");
    const auto closed = expect(*app, "window: closed", after(*app, "input: right arrow to Velmora"));
    const double keySeconds = timeOf(closed) - secondKeyAt;
    std::cout << row.name << ": frame page in at " << timeOf(first) << " s, key at " << secondKeyAt << " s taken at "
              << timeOf(key) << " s, poll window closed " << keySeconds << " s after it was pressed\n";
    RecordProperty("keyToCloseMs", static_cast<int>(keySeconds * 1000));
    EXPECT_LT(keySeconds, std::chrono::duration<double>(actionBound).count());

    // One SIGTERM as the next poll page's frame comes in.
    expect(*app, "powerpoint: slide 3 of 4");
    expect(*app, served, after(*app, "powerpoint: slide 3 of 4"));
    const auto signalled = std::chrono::steady_clock::now();
    app->signal(SIGTERM);
    const auto status = app->waitForExit(eventTimeout);
    const double exitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    std::cout << row.name << ": SIGTERM to exit " << exitSeconds << " s\n";
    RecordProperty("terminationToExitMs", static_cast<int>(exitSeconds * 1000));
    EXPECT_EQ(status, 0);
    EXPECT_LT(exitSeconds, std::chrono::duration<double>(actionBound).count());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFramePage,
    ::testing::Values(FramePageRow{"SelfNamingByAddress", "https://198.51.100.7", "/f"},
                      FramePageRow{"SelfNamingByName", "https://frames.example.net", "/f"},
                      FramePageRow{"NoUrlByAddress", "https://198.51.100.7", "https://[/"},
                      FramePageRow{"NoUrlByName", "https://frames.example.net", "https://[/"},
                      FramePageRow{"PlainByAddress", "https://198.51.100.7", "/p#"},
                      FramePageRow{"PlainByName", "https://frames.example.net", "/p#"}),
    [](const ::testing::TestParamInfo<FramePageRow>& row) { return row.param.name; });

// A loopback slides service whose poll page frames eight pages of `frameBytes` each, every one of
// them framing four more of the same: bodies streamed from one small buffer, so the test holds no
// copy of them.
class LargeFrameService {
public:
    explicit LargeFrameService(std::size_t frameBytes) {
        server_.Get(R"(/poll)", [](const httplib::Request&, httplib::Response& res) {
            std::string page = "<html><head><title>Large</title></head><body>";
            for (int frame = 0; frame < 8; ++frame) page += "<iframe src=\"/frame/" + std::to_string(frame) + "/\"></iframe>";
            res.set_content(page + "</body></html>", "text/html");
        });
        server_.Get(R"(/frame/.*)", [frameBytes](const httplib::Request&, httplib::Response& res) {
            static const std::string head =
                R"(<html><body><iframe src="a/"></iframe><iframe src="b/"></iframe><iframe src="c/"></iframe>)"
                R"(<iframe src="d/"></iframe>)";
            res.set_content_provider(frameBytes, "text/html", [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                static const std::string padding(64 * 1024, ' ');
                const std::size_t chunk = std::min(length, padding.size());
                if (offset < head.size()) return sink.write(head.data() + offset, std::min(chunk, head.size() - offset));
                return sink.write(padding.data(), chunk);
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();  // stop() only ends a loop that has begun
    }
    ~LargeFrameService() {
        server_.stop();
        thread_.join();
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;  // freed memory is held back, and shadow memory adds its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Every frame large, up to a hundred of them: the page's frames bring in a bounded number of bytes
// and keep none, so the process grows by tens of MB at most.
TEST(HostilePageOnLoopback, FramesThatAreAllLargeKeepTheProcessSmall) {
    constexpr long mib = 1024;  // in kB
    for (const std::size_t frameMiB : {3u, 60u}) {
        SCOPED_TRACE(std::to_string(frameMiB) + " MiB frames");
        LargeFrameService service(frameMiB * 1024 * 1024);
        AppBundleCopy bundle(".e2e-largeframes" + std::to_string(::getpid()), {{"VelmoraSlidesBaseURL", service.origin()}});
        const auto scenarioPath = bundle.folder() / "scenario.json";
        std::ofstream(scenarioPath) << scenarioWith("poll", "unused");
        AppProcess app(bundle.executable(), {"--skipApplicationFolderCheck"}, bundle.environment(scenarioPath.string()),
                       bundle.folder() / "main.stderr");
        const auto opened = app.waitForLine("window: opened", eventTimeout);
        ASSERT_TRUE(opened) << ::testing::PrintToString(app.lines());
        const long own = rssKb(app.pid());  // the application, its window open on the loading page
        const auto loaded = app.waitForLine("page: loaded " + service.origin() + "/poll \"Large\"", eventTimeout);
        ASSERT_TRUE(loaded) << ::testing::PrintToString(app.lines());
        const long peak = peakRssKb(app.pid());
        std::fprintf(stderr, "%zu MiB frames: peak RSS %ld MiB, %ld MiB above the application's own %ld MiB\n", frameMiB,
                     peak / mib, (peak - own) / mib, own / mib);
        RecordProperty("peakRssKb" + std::to_string(frameMiB), static_cast<int>(peak));
        if (!sanitized) {
            EXPECT_LT(peak - own, 64 * mib) << "tens of MB at most above the application's own";
        }

        app.signal(SIGTERM);
        EXPECT_EQ(app.waitForExit(eventTimeout), 0);
    }
}

// This machine's own name when the resolver maps it to a loopback address: a name whose
// spelling says nothing of this computer.
std::optional<std::string> nameOfThisComputerResolvingToLoopback() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return std::nullopt;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0) return std::nullopt;
    bool loopback = found != nullptr;
    for (auto* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            loopback = loopback && (ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr) >> 24) == 127;
        else if (entry->ai_family == AF_INET6)
            loopback = loopback && IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr);
    }
    ::freeaddrinfo(found);
    if (!loopback) return std::nullopt;
    return std::string(name);
}

// This machine's own interface addresses as a frame may write them: each IPv4 address dotted and
// in decimal, each IPv6 address outside link-local (which needs a zone) in brackets.
std::vector<std::string> interfaceHosts() {
    std::vector<std::string> hosts;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return hosts;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
            if ((ntohl(address.s_addr) >> 24) == 127) continue;
            ::inet_ntop(AF_INET, &address, text, sizeof text);
            hosts.push_back(text);
            hosts.push_back(std::to_string(ntohl(address.s_addr)));
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto& address = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_LINKLOCAL(&address)) continue;
            ::inet_ntop(AF_INET6, &address, text, sizeof text);
            hosts.push_back("[" + std::string(text) + "]");
        }
    }
    ::freeifaddrs(list);
    return hosts;
}

TEST_F(HostilePage, FramesReachNoServiceOfThisComputerHoweverItsAddressIsWritten) {
    ConnectionCountingListener listener;
    const std::string port = std::to_string(listener.port());
    std::vector<std::string> spellings = {
        "https://localhost:" + port,  "https://127.0.0.1:" + port,       "https://127.1:" + port,
        "https://127.0.1:" + port,    "https://2130706433:" + port,      "https://0x7f000001:" + port,
        "https://017700000001:" + port, "https://0.0.0.0:" + port,       "https://[::1]:" + port,
        "https://[::]:" + port,       "https://[::ffff:127.0.0.1]:" + port, "https://app.localhost:" + port,
        "//[::1]:" + port,  // resolved against the page, written in full
    };
    // The addresses of this machine's own network interfaces are this computer too.
    const auto ownHosts = interfaceHosts();
    for (const auto& host : ownHosts) spellings.push_back("https://" + host + ":" + port);
    std::fprintf(stderr, "interface addresses tried: %s\n", ::testing::PrintToString(ownHosts).c_str());
    std::string page = "<html><head><title>Probe</title></head><body>";
    for (std::size_t row = 0; row < spellings.size(); ++row)
        page += "<iframe src=\"" + spellings[row] + "/row" + std::to_string(row) + "\"></iframe>";
    // A name that only the resolver maps to this computer is caught when connecting.
    const auto ownName = nameOfThisComputerResolvingToLoopback();
    if (ownName) page += "<iframe src=\"https://" + *ownName + ":" + port + "/by-name\"></iframe>";
    page += "</body></html>";
    auto app = start(scenarioWith("probe", page));

    for (std::size_t row = 0; row < spellings.size(); ++row) {
        const auto line = expect(*app, ":" + port + "/row" + std::to_string(row) + " of https://slides.velmora.com/probe");
        EXPECT_NE(line.find("page: refused frame"), std::string::npos) << spellings[row] << ": " << line;
        EXPECT_NE(line.find("(a service of this computer in a web page)"), std::string::npos) << spellings[row] << ": " << line;
    }
    if (ownName) {
        const auto line = expect(*app, "page: failed https://" + *ownName + ":" + port + "/by-name");
        EXPECT_NE(line.find("-1004"), std::string::npos) << line;
    } else {
        std::cout << "this computer's name does not resolve to loopback: the by-name row is left out\n";
    }
    expect(*app, "now showing poll page https://slides.velmora.com/probe");
    EXPECT_EQ(listener.connections(), 0);

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(eventTimeout), 0);
    EXPECT_EQ(listener.connections(), 0);
}

} // namespace
} // namespace velmora::e2e
