#pragma once
// What the update manager tests build on: the stage-and-build table of the delivered
// versions.plist, the application's own build (beta 3 of 1.0.0) and a bundle whose info
// dictionary holds what a test gives.
#include "framework/interface/updates/AppcastUpdateManager.h"
#include "tests/platform/updates/TestAppBundle.h"

#include <optional>
#include <string>

namespace velmora::testing {

inline platform::Dictionary stageBuild() {
    return {{"version", platform::Value("1.0.0")},
            {"alpha", platform::Value(1)},
            {"beta", platform::Value(50)},
            {"final", platform::Value(100)}};
}

// Cumulative build 52: "1.0.0 beta 3", semantic version "1.0.0-beta.3".
inline platform::VersionInformation applicationVersion() {
    return platform::VersionInformation("1.0.0", 52, stageBuild(), std::nullopt);
}

inline platform::Dictionary appInfo(std::optional<platform::Value> feed) {
    platform::Dictionary info{{"CFBundleName", platform::Value("Velmora")},
                              {"CFBundleShortVersionString", platform::Value("1.0.0")},
                              {"CFBundleVersion", platform::Value("52")}};
    if (feed) info.set(platform::Updater::feedUrlKey, *feed);
    return info;
}

inline AppcastUpdateManager::Environment environmentFor(const TestAppBundle& app,
                                                        std::shared_ptr<platform::Updater> updater = nullptr) {
    if (!updater) updater = platform::Updater::make(app.bundle());
    updater->setDiskImageCheck([](const platform::Bundle&) { return false; });
    return {app.bundle(), std::move(updater), applicationVersion(), stageBuild()};
}

} // namespace velmora::testing
