// An exception that escapes a block on the main queue reaches the error handler of the launched
// application object, and the handler installed before (the crash reporter's) still sees it.
#include "framework/core/app/VelmoraApp.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Exception.h"
#include "tests/core/CoreAppFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

using ::testing::Property;

class UncaughtExceptionReporting : public testing::CoreAppFixture {
protected:
    void SetUp() override {
        CoreAppFixture::SetUp();
        platform::UserDefaults::standard()->set("NSApplicationCrashOnExceptions", false);
        platform::setUncaughtExceptionHandler([this](const platform::Exception& exception) {
            earlierHandlerSaw.push_back(exception.reason());
        });
    }

    void launch() {
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, configuration());
    }

    std::vector<std::string> earlierHandlerSaw;
};

TEST_F(UncaughtExceptionReporting, AnExceptionOnTheMainQueueIsTrackedOnceAndTheQueueGoesOn) {
    launch();
    // A second object's installation replaces the first instead of stacking on it.
    VelmoraApp::make(*configuration());
    EXPECT_CALL(*errorHandler, track(Property(&platform::Exception::reason, "from a block"))).Times(1);
    bool after = false;
    platform::DispatchQueue::main()->async([] { throw std::runtime_error("from a block"); });
    platform::DispatchQueue::main()->async([&] { after = true; });
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(after);
    EXPECT_EQ(earlierHandlerSaw, std::vector<std::string>{"from a block"});
}

} // namespace
} // namespace velmora
