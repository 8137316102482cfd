#pragma once
// Common set-up for appkit tests: the manual dispatch backend (this thread is the main thread),
// a fresh desktop with one 1920x1080 screen, in-memory settings, and a captured trace.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace platform::testing {

class AppkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dispatch::isManualBackend()) dispatch::useManualBackend();
        desktop = Desktop::make();
        desktop->windowServer().addScreen({1, Rect(0, 0, 1920, 1080), 1});
        Desktop::install(desktop);
        UserDefaults::setStandard(std::make_shared<UserDefaults>(std::make_shared<InMemoryUserDefaultsStore>()));
        Trace::shared().setSink([](const std::string&) {});
        Trace::shared().setCapturing(true);
        Trace::shared().clearCaptured();
    }

    void TearDown() override {
        dispatch::runUntilIdle();
        Trace::shared().setCapturing(false);
        Trace::shared().setSink(nullptr);
        Desktop::install(nullptr);
    }

    static bool traced(const std::string& fragment) {
        const auto lines = Trace::shared().capturedLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }

    std::shared_ptr<Desktop> desktop;
};

} // namespace platform::testing
