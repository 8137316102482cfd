#include "platform/foundation/NotificationCenter.h"

#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

struct Sender : Object {};

TEST(NotificationCenterTest, ObserverWithoutQueueRunsOnThePostingThreadBeforePostReturns) {
    NotificationCenter center;
    std::thread::id ranOn;
    int calls = 0;
    center.addObserver("SlideSourceDetected", nullptr, nullptr, [&](const Notification& notification) {
        ranOn = std::this_thread::get_id();
        EXPECT_EQ(notification.userInfo.get("slide"), Value(4));
        ++calls;
    });
    std::thread::id poster;
    std::thread thread([&] {
        poster = std::this_thread::get_id();
        center.post("SlideSourceDetected", nullptr, Dictionary{{"slide", 4}});
        EXPECT_EQ(calls, 1); // already delivered when post returns
    });
    thread.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, poster);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(NotificationCenterTest, MainQueueObserverRunsOnlyWhenTheMainQueueIsPumped) {
    dispatch::useManualBackend();
    NotificationCenter center;
    int calls = 0;
    bool onMain = false;
    center.addObserver("PresentationHelperActiveHasChanged", nullptr, DispatchQueue::main(),
                       [&](const Notification&) {
                           ++calls;
                           onMain = isMainThread() && DispatchQueue::main()->isCurrent();
                       });
    center.post("PresentationHelperActiveHasChanged");
    EXPECT_EQ(calls, 0);
    dispatch::runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
}

TEST(NotificationCenterTest, ObjectFilterComparesIdentity) {
    NotificationCenter center;
    auto a = std::make_shared<Sender>(), b = std::make_shared<Sender>();
    std::vector<std::string> seen;
    center.addObserver("n", a, nullptr, [&](const Notification&) { seen.push_back("only a"); });
    center.addObserver("n", nullptr, nullptr, [&](const Notification&) { seen.push_back("any"); });
    center.addObserver("other", nullptr, nullptr, [&](const Notification&) { seen.push_back("other name"); });

    center.post("n", a);
    EXPECT_EQ(seen, (std::vector<std::string>{"only a", "any"}));
    seen.clear();
    center.post("n", b);
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"any", "any"}));
}

TEST(NotificationCenterTest, ObservedObjectIsNotKeptAlive) {
    NotificationCenter center;
    auto object = std::make_shared<Sender>();
    std::weak_ptr<Sender> weak = object;
    center.addObserver("n", object, nullptr, [](const Notification&) {});
    object.reset();
    EXPECT_TRUE(weak.expired());
    center.post("n", std::make_shared<Sender>()); // another object: nothing to deliver, no crash
}

TEST(NotificationCenterTest, RemovedObserverIsNotCalledAlsoForQueuedDeliveries) {
    dispatch::useManualBackend();
    NotificationCenter center;
    int syncCalls = 0, queuedCalls = 0;
    auto syncToken = center.addObserver("n", nullptr, nullptr, [&](const Notification&) { ++syncCalls; });
    auto queuedToken =
        center.addObserver("n", nullptr, DispatchQueue::main(), [&](const Notification&) { ++queuedCalls; });
    center.post("n");
    EXPECT_EQ(syncCalls, 1);
    center.removeObserver(syncToken);
    center.removeObserver(queuedToken);
    center.removeObserver(queuedToken); // twice is harmless
    center.post("n");
    dispatch::runUntilIdle();
    EXPECT_EQ(syncCalls, 1);
    EXPECT_EQ(queuedCalls, 0); // the queued delivery of the first post found it removed
}

TEST(NotificationCenterTest, BlocksMayPostAddAndRemoveWhileBeingCalled) {
    NotificationCenter center;
    std::vector<std::string> seen;
    std::shared_ptr<NotificationObserverToken> token;
    token = center.addObserver("first", nullptr, nullptr, [&](const Notification&) {
        seen.push_back("first");
        center.removeObserver(token);
        center.addObserver("second", nullptr, nullptr,
                           [&](const Notification&) { seen.push_back("second"); });
        center.post("second");
    });
    center.post("first");
    center.post("first");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST(NotificationCenterTest, ObserverRemovedByAnEarlierObserverOfTheSamePostIsSkipped) {
    NotificationCenter center;
    int laterCalls = 0;
    std::shared_ptr<NotificationObserverToken> later;
    center.addObserver("n", nullptr, nullptr, [&](const Notification&) { center.removeObserver(later); });
    later = center.addObserver("n", nullptr, nullptr, [&](const Notification&) { ++laterCalls; });
    center.post("n");
    EXPECT_EQ(laterCalls, 0);
}

TEST(NotificationCenterTest, ConcurrentPostsAddsAndRemovesAreSafe) {
    NotificationCenter center;
    std::atomic<int> calls{0};
    auto keep = center.addObserver("n", nullptr, nullptr, [&](const Notification&) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto token = center.addObserver("n", nullptr, nullptr, [](const Notification&) {});
                center.post("n");
                center.removeObserver(token);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(calls.load(), 800);
}

TEST(NotificationCenterTest, DefaultCenterIsOneObject) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
} // namespace platform
