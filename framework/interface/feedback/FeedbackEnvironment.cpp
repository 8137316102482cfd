/*
 * Keeps two replaceable provider functions in one process-wide record guarded by a mutex. Each
 * getter copies its provider under the lock and calls it outside the lock, falling back to
 * Application::shared() or to null when the provider is empty. Setters simply overwrite the stored
 * function.
 */
#include "framework/interface/feedback/FeedbackEnvironment.h"

#include "framework/core/observer/Application.h"
#include "framework/interface/feedback/FeedbackRecoveryProtocol.h"

#include <mutex>

namespace velmora {

namespace {

struct Providers {
    std::mutex mutex;
    FeedbackEnvironment::ApplicationProvider application;
    FeedbackEnvironment::RecoveryProvider recovery;
};

Providers& providers() {
    // The record is deliberately leaked, so it survives static destruction at process exit.
    static auto* instance = new Providers;  // never destroyed: used until the process exits
    return *instance;
}

} // namespace

std::shared_ptr<BaseAppProtocol> FeedbackEnvironment::application() {
    ApplicationProvider provider;
    {
        // Only the copy is made under the lock. A provider that calls a setter therefore cannot
        // deadlock on this non-recursive mutex.
        std::lock_guard lock(providers().mutex);
        provider = providers().application;
    }
    // An empty provider means the default shared application.
    return provider ? provider() : Application::shared();
}

std::shared_ptr<FeedbackRecoveryProtocol> FeedbackEnvironment::recovery() {
    RecoveryProvider provider;
    {
        std::lock_guard lock(providers().mutex);
        provider = providers().recovery;
    }
    return provider ? provider() : nullptr;
}

void FeedbackEnvironment::setApplicationProvider(ApplicationProvider provider) {
    std::lock_guard lock(providers().mutex);
    // Moving in an empty function restores the default.
    providers().application = std::move(provider);
}

void FeedbackEnvironment::setRecoveryProvider(RecoveryProvider provider) {
    std::lock_guard lock(providers().mutex);
    providers().recovery = std::move(provider);
}

} // namespace velmora
