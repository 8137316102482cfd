#pragma once
// The set-up of a test that builds the application object: manual dispatch on the test thread,
// a default desktop, settings in memory, an exit hook instead of the process exit, and a
// configuration over doubles.
#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/core/app/VelmoraApp.h"

#include "platform/appkit/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FakeLogger.h"
#include "tests/support/FakeObserverApplicationManager.h"
#include "tests/support/FakePresentationChangeEventHandler.h"
#include "tests/support/MockConnectionManager.h"
#include "tests/support/MockErrorHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace velmora::testing {

class CoreAppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dispatch::useManualBackend();
        platform::Desktop::install(platform::Desktop::makeDefault());
        platform::UserDefaults::setStandard(
            std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>()));
        platform::Application::shared()->setExitHook([this](int status) { exitStatus = status; });
    }

    // The application object never goes away (its observers hold it), nor do the doubles it
    // holds: their expectations are checked here instead of at their destruction.
    void TearDown() override {
        verifyAndLeak(errorHandler.get());
        verifyAndLeak(connectionManager.get());
    }

    template <class Mock>
    static void verifyAndLeak(Mock* mock) {
        ::testing::Mock::VerifyAndClearExpectations(mock);
        ::testing::Mock::AllowLeak(mock);
    }

    // A configuration over the doubles; the move-to-Applications offer is skipped. Without a
    // manager given, no observer process (a real one would start another process).
    std::shared_ptr<ApplicationConfiguration> configuration(
        std::shared_ptr<const ObserverApplicationManagerProtocol> observerManager = nullptr) {
        if (!observerManager) observerManager = std::make_shared<FakeObserverApplicationManager>(nullptr);
        return std::make_shared<ApplicationConfiguration>(
            nullptr, nullptr, monitorFactory, nullptr, nullptr, connectionManager, std::move(observerManager), logger,
            errorHandler, /*noObserverMode*/ false, /*skipApplicationFolderCheck*/ true, /*noErrorCheckUpdate*/ false);
    }

    std::shared_ptr<FakePresentationChangeEventHandler> monitor() const { return monitorFactory->monitor; }

    std::shared_ptr<FakePresentationChangeEventHandlerFactory> monitorFactory =
        std::make_shared<FakePresentationChangeEventHandlerFactory>();
    std::shared_ptr<FakeLogger> logger = std::make_shared<FakeLogger>();
    std::shared_ptr<::testing::NiceMock<MockErrorHandler>> errorHandler =
        std::make_shared<::testing::NiceMock<MockErrorHandler>>();
    std::shared_ptr<MockConnectionManager> connectionManager = std::make_shared<MockConnectionManager>();
    std::optional<int> exitStatus;
};

} // namespace velmora::testing
