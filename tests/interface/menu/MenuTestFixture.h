#pragma once
// The set-up of a status-menu test: the core fixture's application environment, a captured trace,
// and this source tree's resources as a plain bundle (the test executable has no framework
// bundle of its own).
#include "framework/interface/menu/MenuInterfaceClasses.h"
#include "platform/desktop/Trace.h"
#include "platform/foundation/Bundle.h"
#include "tests/core/CoreAppFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace velmora::testing {

class MenuFixture : public CoreAppFixture {
protected:
    void SetUp() override {
        CoreAppFixture::SetUp();
        registerMenuInterfaceClasses();
        platform::Trace::shared().setSink([](const std::string&) {});
        platform::Trace::shared().setCapturing(true);
        platform::Trace::shared().clearCaptured();
    }

    void TearDown() override {
        platform::dispatch::runUntilIdle();
        platform::Trace::shared().setCapturing(false);
        platform::Trace::shared().setSink(nullptr);
        CoreAppFixture::TearDown();
    }

    static std::shared_ptr<platform::Bundle> sourceResources() {
        const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
        return platform::Bundle::withPath((root / "framework" / "resources").string());
    }

    // Publishes the application object over the fixture's configuration.
    std::shared_ptr<VelmoraAppProtocol> launch() {
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, configuration());
        return VelmoraApp::shared();
    }

    static std::size_t tracedCount(const std::string& fragment) {
        const auto lines = platform::Trace::shared().capturedLines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        }));
    }
};

} // namespace velmora::testing
