// The updater on real threads (threaded dispatch backend): the feed loads on a loader thread and
// every outcome still reaches the delegate on the main thread. Meant for the ThreadSanitizer
// build; it passes in every build.
#include "platform/updates/Updater.h"

#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "tests/platform/updates/AppcastServer.h"
#include "tests/platform/updates/TestAppBundle.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform {
namespace {

// Runs on the main thread only: records where each outcome came and ends the loop after `expected`.
class MainThreadDelegate final : public UpdaterDelegate {
public:
    explicit MainThreadDelegate(int expected) : expected_(expected) {}
    void updaterDidAbortWithError(Updater&, const Error& error) override { record("error " + std::to_string(error.code())); }
    void updaterDidFindValidUpdate(Updater&, const AppcastItem& item) override { record("found " + item.versionString); }
    void updaterDidNotFindUpdate(Updater&) override { record("none"); }

    std::vector<std::string> events;
    bool allOnMainThread = true;
    std::function<void()> afterFirst;  // runs on the main thread once the first outcome is in

private:
    void record(std::string event) {
        allOnMainThread = allOnMainThread && isMainThread();
        events.push_back(std::move(event));
        if (events.size() == 1 && afterFirst) afterFirst();
        if (static_cast<int>(events.size()) == expected_) dispatch::stopMainLoop();
    }
    int expected_;
};

TEST(UpdaterThreads, OutcomesArriveOnTheMainThread) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (run this test alone)";
    Desktop::install(Desktop::makeDefault());
    velmora::testing::AppcastServer server;
    server.serve("/new.xml", velmora::testing::appcastXml({{"101", ""}}));
    velmora::testing::TestAppBundle app{Dictionary{{"CFBundleVersion", Value("100")},
                                                   {Updater::feedUrlKey, Value(server.url("/new.xml"))}}};
    auto updater = Updater::make(app.bundle());
    auto delegate = std::make_shared<MainThreadDelegate>(2);
    updater->setDelegate(delegate);
    updater->setDiskImageCheck([](const Bundle&) { return false; });

    // The updater is used from the main thread only: the first check starts from there, the
    // second from the first one's outcome.
    delegate->afterFirst = [updater, &server] {
        updater->setFeedUrl(Url::parse(server.url("/missing.xml")));
        updater->checkForUpdatesInBackground();
    };
    DispatchQueue::main()->async([updater] { updater->checkForUpdatesInBackground(); });
    // A broken check must not hang the test.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 60, [] { dispatch::stopMainLoop(); });
    dispatch::runMainLoop();

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"found 101", "error 1002"}));
    EXPECT_TRUE(delegate->allOnMainThread);
}

} // namespace
} // namespace platform
