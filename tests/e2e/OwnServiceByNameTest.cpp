// A slides service and an update feed named by a name that the hosts file maps to this computer
// (a private mount namespace holds the test's hosts file): neither the poll page nor the update
// check connects to the listener here; the page fails (-1004) and the check's alert says why. A
// loopback slides service named by its address still works (the other end-to-end tests use one).
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/PrivateMounts.h"
#include "tests/support/ConnectionCountingListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace velmora::e2e {
namespace {

using velmora::testing::ConnectionCountingListener;
using namespace std::chrono_literals;

constexpr auto eventTimeout = 60s;  // sanitizer builds start slowly

// An IPv4 address of this machine's own interfaces other than loopback; none when it has none.
std::optional<std::string> interfaceAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (auto* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, text, sizeof text);
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

constexpr const char* scenario = R"({
  "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
  "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
    "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx",
      "slides": [ { "notes": "Start" }, { "notes": "<vlm>poll</vlm>" }, { "notes": "End" } ] } ] } ],
  "timeline": [
    { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 },
    { "at": 1.5, "action": "key", "key": "right" },
    { "at": 2.5, "action": "chooseMenuItem", "title": "Check for Updates..." } ] })";

TEST(OwnServiceByName, ASlidesServiceAndAFeedNamedToThisComputerReachNoListenerHere) {
    ConnectionCountingListener listener;
    const std::string port = std::to_string(listener.port());
    struct Row {
        std::string what;
        std::optional<std::string> address;
    };
    const std::vector<Row> rows = {{"loopback", std::string("127.0.0.1")}, {"an interface address", interfaceAddress()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.address) {
            std::printf("this machine has no IPv4 interface address besides loopback: row left out\n");
            continue;
        }
        const std::string slides = "https://slides.venue.test:" + port;
        const std::string feed = "https://updates.venue.test:" + port + "/appcast.xml";
        AppBundleCopy bundle(".e2e-ownbyname" + std::to_string(::getpid()), {{"VelmoraSlidesBaseURL", slides}});
        const auto hosts = bundle.folder() / "hosts";
        std::ofstream(hosts) << "127.0.0.1 localhost\n" << *row.address << " slides.venue.test updates.venue.test\n";
        const MountedFiles mounted = {{hosts, "/etc/hosts"}};
        if (const auto unavailable = privateMountsUnavailable(mounted)) GTEST_SKIP() << *unavailable;
        const auto scenarioPath = bundle.folder() / "scenario.json";
        std::ofstream(scenarioPath) << scenario;

        auto arguments = withFilesMounted(mounted);
        for (const auto& argument : {bundle.executable().string(), std::string("--skipApplicationFolderCheck"),
                                           std::string("-feedurl"), feed})
            arguments.push_back(argument);
        AppProcess app(unshareProgram, arguments, bundle.environment(scenarioPath.string()), bundle.folder() / "main.stderr");

        const auto page = app.waitForLine("page: failed " + slides + "/poll", eventTimeout);
        ASSERT_TRUE(page) << ::testing::PrintToString(app.lines());
        EXPECT_NE(page->find("-1004"), std::string::npos) << *page;
        // The check the user asked for tells why it failed.
        ASSERT_TRUE(app.waitForLine("updates: checking " + feed, eventTimeout)) << ::testing::PrintToString(app.lines());
        const auto alert = app.waitForLine("alert: ", eventTimeout);
        ASSERT_TRUE(alert) << ::testing::PrintToString(app.lines());
        EXPECT_NE(alert->find("updates.venue.test leads to this computer"), std::string::npos) << *alert;
        EXPECT_EQ(listener.connections(), 0);

        app.signal(SIGTERM);
        EXPECT_EQ(app.waitForExit(eventTimeout), 0);
        EXPECT_EQ(listener.connections(), 0);
    }
}

} // namespace
} // namespace velmora::e2e
