// A venue whose name server never answers: the application runs in a private mount namespace
// whose resolv.conf names a resolver of this test that swallows every query. A poll page whose
// frames wait on such names holds up nothing else: the next poll set's page is served at once.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/PrivateMounts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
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

TEST(DeadNameServer, APollPageWaitingOnDeadNamesHoldsUpNeitherTheNextPageNorItsLoadingPage) {
    std::string reason;
    auto resolver = SwallowingResolver::start(reason);
    if (!resolver) GTEST_SKIP() << reason;
    AppBundleCopy bundle(".e2e-deadnames" + std::to_string(::getpid()));
    const auto resolvConf = bundle.folder() / "resolv.conf";
    std::ofstream(resolvConf) << "nameserver " << resolver->address() << "\noptions timeout:" << lookupSeconds
                              << " attempts:1\n";
    const MountedFiles mounted = {{resolvConf, "/etc/resolv.conf"}};
    if (const auto unavailable = privateMountsUnavailable(mounted)) GTEST_SKIP() << *unavailable;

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
    std::vector<std::string> arguments = withFilesMounted(mounted);
    arguments.push_back(bundle.executable().string());
    arguments.push_back("--skipApplicationFolderCheck");
    AppProcess app(unshareProgram, arguments, bundle.environment(scenarioPath.string()), bundle.folder() / "main.stderr");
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

// The most threads and open files of a process seen from start() until stop().
class ProcessPeaks {
public:
    explicit ProcessPeaks(pid_t pid) : proc_("/proc/" + std::to_string(pid)) {}
    ~ProcessPeaks() { stop(); }
    std::size_t threadsNow() const { return entriesIn(proc_ / "task"); }
    std::size_t filesNow() const { return entriesIn(proc_ / "fd"); }
    void start() {
        thread_ = std::thread([this] {
            while (!stop_) {
                threads_ = std::max(threads_.load(), threadsNow());
                files_ = std::max(files_.load(), filesNow());
                std::this_thread::sleep_for(2ms);  // a sampling period, not a wait for an event
            }
        });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::size_t threads() const { return threads_; }
    std::size_t files() const { return files_; }

private:
    static std::size_t entriesIn(const std::filesystem::path& folder) {
        std::error_code error;
        std::size_t count = 0;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
        return count;
    }
    std::filesystem::path proc_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> threads_{0}, files_{0};
    std::thread thread_;
};

TEST(DeadNameServer, FlippedSlidesOfDeadNameFramesKeepThreadsAndOpenFilesBoundedAndAQuitEndsAtOnce) {
    std::string reason;
    auto resolver = SwallowingResolver::start(reason);
    if (!resolver) GTEST_SKIP() << reason;
    AppBundleCopy bundle(".e2e-deadflips" + std::to_string(::getpid()));
    const auto resolvConf = bundle.folder() / "resolv.conf";
    std::ofstream(resolvConf) << "nameserver " << resolver->address() << "\noptions timeout:" << lookupSeconds
                              << " attempts:1\n";
    const MountedFiles mounted = {{resolvConf, "/etc/resolv.conf"}};
    if (const auto unavailable = privateMountsUnavailable(mounted)) GTEST_SKIP() << *unavailable;

    // Poll slides flipped faster than any lookup ends, each framing names of its own.
    constexpr int pollSlides = 12;
    constexpr int framesPerSlide = 32;
    std::string slides = R"({ "notes": "Start" })";
    std::string pages;
    std::string keys;
    for (int slide = 0; slide < pollSlides; ++slide) {
        slides += R"(, { "notes": "<vlm>dead)" + std::to_string(slide) + R"(</vlm>" })";
        pages += (slide ? ",\n" : "") + std::string(R"("/dead)") + std::to_string(slide) + R"(": "<html><body>)";
        for (int frame = 0; frame < framesPerSlide; ++frame)
            pages += "<iframe src=\\\"https://f" + std::to_string(frame) + ".s" + std::to_string(slide) + ".dead-venue.test/\\\"></iframe>";
        pages += R"(</body></html>")";
        keys += R"(, { "at": )" + std::to_string(1.5 + 0.25 * slide) + R"(, "action": "key", "key": "right" })";
    }
    slides += R"(, { "notes": "End" })";
    const auto scenarioPath = bundle.folder() / "scenario.json";
    std::ofstream(scenarioPath) << R"({
      "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
      "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
        "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx", "slides": [ )" << slides << R"( ] } ] } ],
      "sites": [ { "origin": "https://slides.velmora.com", "pages": { )" << pages << R"( } } ],
      "timeline": [ { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 })" << keys << " ] }";
    std::vector<std::string> arguments = withFilesMounted(mounted);
    arguments.push_back(bundle.executable().string());
    arguments.push_back("--skipApplicationFolderCheck");
    AppProcess app(unshareProgram, arguments, bundle.environment(scenarioPath.string()), bundle.folder() / "main.stderr");

    const auto total = std::to_string(pollSlides + 2);
    ASSERT_TRUE(app.waitForLine("powerpoint: slide 1 of " + total, eventTimeout)) << ::testing::PrintToString(app.lines());
    ProcessPeaks peaks(app.pid());
    const auto threadsBefore = peaks.threadsNow();
    const auto filesBefore = peaks.filesNow();
    peaks.start();
    const auto lastPage = "now showing poll page https://slides.velmora.com/dead" + std::to_string(pollSlides - 1);
    ASSERT_TRUE(app.waitForLine(lastPage, eventTimeout)) << ::testing::PrintToString(app.lines());
    // The background update check (five seconds after start) waits on a dead name on a loader of its own.
    ASSERT_TRUE(app.waitForLine("updates: checking in background", eventTimeout)) << ::testing::PrintToString(app.lines());
    peaks.stop();

    // The last page's frames and the update check still wait on their names: the quit cancels them.
    const auto signalled = std::chrono::steady_clock::now();
    app.signal(SIGTERM);
    const auto status = app.waitForExit(eventTimeout);
    const double quitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    std::fprintf(stderr, "%d poll slides of %d dead names: threads %zu before, peak %zu; open files %zu before, peak %zu; "
                         "%d queries swallowed; quit took %.3f s\n", pollSlides, framesPerSlide, threadsBefore,
                 peaks.threads(), filesBefore, peaks.files(), resolver->queries(), quitSeconds);
    RecordProperty("peakThreads", static_cast<int>(peaks.threads()));
    RecordProperty("peakOpenFiles", static_cast<int>(peaks.files()));
    RecordProperty("quitMs", static_cast<int>(quitSeconds * 1000));
    EXPECT_GT(resolver->queries(), framesPerSlide) << "the frames' names went to the swallowing name server";
    // Lookups hold no thread, and at most a few dozen sockets for the whole process (a frame past the
    // bound waits without one); loaders only run once a name is found.
    EXPECT_LE(peaks.threads(), threadsBefore + 16);
    EXPECT_LE(peaks.files(), filesBefore + 32 + 16);
    const auto errors = bundle.stderrOf("main");
    EXPECT_EQ(status, 0) << errors;
    // A quit cancels the loads rather than waiting for them: neither the queues nor the loads
    // outlast the exit's grace, which is said on stderr when it runs out.
    EXPECT_EQ(errors.find("Application: blocks still running"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("LoaderQueues: "), std::string::npos) << errors;
}

} // namespace
} // namespace velmora::e2e
