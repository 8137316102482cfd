/*
 * Checks the key-value observing rules of Observable with dispatch switched to its manual backend,
 * so nothing is delivered until a test drains the main queue with runUntilIdle. Application is the
 * observed object: its mutators report a key path through didChangeValue. RecordingObserver stores
 * each notification with its key path, its sender and whether it arrived on the main thread. The
 * tests then fix the contract: delivery comes on a later main-queue turn even when the change
 * happened on another thread, only registered key paths are told, removal before the turn
 * suppresses delivery, the observer is held weakly, and nothing arrives once the observable is
 * destroyed.
 */
#include "platform/foundation/Observable.h"

#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

// A minimal Observable whose two mutators each announce one key path; terminate changes state
// before announcing, while activate announces without changing anything.
class Application : public Observable {
public:
    // The flag is set before didChangeValue, so an observer that reads isTerminated when told sees
    // true.
    void terminate() {
        terminated_ = true;
        didChangeValue("isTerminated");
    }
    void activate() { didChangeValue("isActive"); }
    bool isTerminated() const { return terminated_; }

private:
    bool terminated_ = false;
};

// Appends one Call per notification in arrival order, so tests can count deliveries and inspect
// each one.
class RecordingObserver : public KeyValueObserver {
public:
    void observeValue(const std::string& keyPath, const std::shared_ptr<Object>& object) override {
        // isMainThread is sampled at delivery time, which lets the tests check which thread
        // notifications run on.
        calls.push_back({keyPath, object, isMainThread()});
    }
    struct Call {
        std::string keyPath;
        std::shared_ptr<Object> object;
        bool onMainThread;
    };
    std::vector<Call> calls;
};

class ObservableTest : public testing::Test {
protected:
    // Switching to the manual backend before every test holds main-queue work until runUntilIdle,
    // which is what lets the tests show that nothing arrives synchronously.
    void SetUp() override { dispatch::useManualBackend(); }

    // Both sides are shared_ptr because tests reset them to see how Observable behaves when either
    // one disappears.
    std::shared_ptr<Application> application = std::make_shared<Application>();
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
};

TEST_F(ObservableTest, ChangeIsDeliveredOnALaterMainQueueTurn) {
    application->addObserver(observer, "isTerminated");
    application->terminate();
    EXPECT_TRUE(observer->calls.empty()); // never inside the call that made the change
    // Draining the main queue runs the delivery that terminate scheduled.
    dispatch::runUntilIdle();
    ASSERT_EQ(observer->calls.size(), 1u);
    EXPECT_EQ(observer->calls[0].keyPath, "isTerminated");
    EXPECT_EQ(observer->calls[0].object, application);
    EXPECT_TRUE(observer->calls[0].onMainThread);
}

TEST_F(ObservableTest, ChangeOnAnotherThreadIsDeliveredOnTheMainThread) {
    application->addObserver(observer, "isTerminated");
    // The change is made and the thread is joined before anything is checked, so the empty check
    // shows the delivery was queued for the main thread and not run on the changing thread.
    std::thread([&] { application->terminate(); }).join();
    EXPECT_TRUE(observer->calls.empty());
    dispatch::runUntilIdle();
    ASSERT_EQ(observer->calls.size(), 1u);
    EXPECT_TRUE(observer->calls[0].onMainThread);
}

TEST_F(ObservableTest, OnlyRegisteredKeyPathsAreDelivered) {
    application->addObserver(observer, "isTerminated");
    // isActive is not registered yet, so draining the queue must deliver nothing.
    application->activate();
    dispatch::runUntilIdle();
    EXPECT_TRUE(observer->calls.empty());

    application->addObserver(observer, "isActive");
    application->addObserver(observer, "isActive"); // twice: delivered twice
    application->activate();
    dispatch::runUntilIdle();
    // Two registrations of the same observer for isActive give two calls for one change;
    // registration does not merge duplicates.
    EXPECT_EQ(observer->calls.size(), 2u);
}

TEST_F(ObservableTest, RemovedBeforeTheTurnIsNotTold) {
    application->addObserver(observer, "isTerminated");
    application->addObserver(observer, "isActive");
    application->terminate();
    application->activate();
    // Both changes are already queued at this point; removing the isTerminated registration still
    // suppresses its pending delivery, so registration is checked when the delivery runs, not when
    // the change happened.
    application->removeObserver(observer, "isTerminated");
    dispatch::runUntilIdle();
    ASSERT_EQ(observer->calls.size(), 1u);
    EXPECT_EQ(observer->calls[0].keyPath, "isActive");

    // Removing without a key path also drops the remaining isActive registration, so the count
    // stays at one.
    application->removeObserver(observer);
    application->activate();
    dispatch::runUntilIdle();
    EXPECT_EQ(observer->calls.size(), 1u);
}

TEST_F(ObservableTest, ObserverIsHeldWeakly) {
    std::weak_ptr<RecordingObserver> weak = observer;
    application->addObserver(observer, "isTerminated");
    application->terminate();
    // Dropping the test's only strong reference expires the observer, which shows addObserver did
    // not keep it alive; the queued delivery then has no one to tell.
    observer.reset();
    EXPECT_TRUE(weak.expired());
    dispatch::runUntilIdle(); // nothing to tell, nothing crashes
}

TEST_F(ObservableTest, NothingIsDeliveredOnceTheObservableIsGone) {
    application->addObserver(observer, "isTerminated");
    application->terminate();
    // The observable is destroyed while a delivery is still queued; that queued work must neither
    // keep it alive nor call the observer.
    application.reset();
    dispatch::runUntilIdle();
    EXPECT_TRUE(observer->calls.empty());
}

TEST_F(ObservableTest, ObserverMayRemoveItselfWhileBeingTold) {
    // The observer holds a strong reference to itself so it survives the delivery in which it
    // removes itself; self is reset at the end to break that cycle.
    struct SelfRemoving : KeyValueObserver {
        std::shared_ptr<Application> observed;
        std::shared_ptr<SelfRemoving> self;
        int calls = 0;
        void observeValue(const std::string&, const std::shared_ptr<Object>&) override {
            ++calls;
            observed->removeObserver(self);
        }
    };
    auto selfRemoving = std::make_shared<SelfRemoving>();
    selfRemoving->observed = application;
    selfRemoving->self = selfRemoving;
    application->addObserver(selfRemoving, "isTerminated");
    // Both terminate calls queue a delivery before either one runs.
    application->terminate();
    application->terminate();
    dispatch::runUntilIdle();
    EXPECT_EQ(selfRemoving->calls, 1); // the second change's delivery finds it removed
    selfRemoving->self.reset();
}

} // namespace
} // namespace platform
