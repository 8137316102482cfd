#include "framework/core/app/QuitRequestDelegate.h"

#include "framework/core/app/VelmoraApp.h"

#include "platform/dispatch/DispatchQueue.h"

namespace velmora {

std::shared_ptr<QuitRequestDelegate> QuitRequestDelegate::shared() {
    static const auto* delegate = new std::shared_ptr<QuitRequestDelegate>(std::make_shared<QuitRequestDelegate>());
    return *delegate;
}

platform::ApplicationTerminateReply QuitRequestDelegate::applicationShouldTerminate(
    const std::shared_ptr<platform::Application>&) {
    auto app = VelmoraApp::shared();
    // Quitting already (its own terminate call lands here), or nothing to quit through.
    if (!app || app->status().isTerminating()) return platform::ApplicationTerminateReply::terminateNow;
    // Not inside terminate(): quit(_:) may call it again at once.
    platform::DispatchQueue::main()->async([app] {
        if (!app->status().isTerminating()) app->quit(nullptr);
    });
    return platform::ApplicationTerminateReply::terminateCancel;
}

} // namespace velmora
