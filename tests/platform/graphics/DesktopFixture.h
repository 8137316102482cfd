/*
 * Gives each test its own Desktop, installed for the duration of the test and removed afterwards.
 * A helper adds a window to that desktop's window server with the given owner, bounds, name,
 * picture, layer, visibility and opacity, and returns the number the server gives back.
 */
#pragma once
// Installs a desktop of the test's own for the window list and captures to read.
#include "platform/desktop/Desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace platform {

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override { Desktop::install(desktop); }
    // Uninstalling stops the next test from seeing this test's desktop.
    void TearDown() override { Desktop::install(nullptr); }

    std::uint32_t addWindow(pid_t owner, Rect bounds, std::optional<std::string> name, DesktopPicture picture = {},
                            std::int64_t layer = 0, bool onScreen = true, double alpha = 1) {
        DesktopWindow window;
        window.ownerPid = owner;
        // The owner name is derived from the pid, for example "Owner 100".
        window.ownerName = "Owner " + std::to_string(owner);
        window.bounds = bounds;
        window.name = std::move(name);
        window.picture = std::move(picture);
        window.layer = layer;
        window.onScreen = onScreen;
        window.alpha = alpha;
        return desktop->windowServer().addWindow(window);
    }

    // Made when the fixture is constructed, before SetUp installs it.
    std::shared_ptr<Desktop> desktop = Desktop::make();
};

} // namespace platform
