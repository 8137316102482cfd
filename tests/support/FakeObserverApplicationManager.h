#pragma once
// An observer-process manager that hands out a preset running application (or none) and counts
// how often it was asked. Main thread.
#include "framework/core/observer/ObserverApplicationManagerProtocol.h"

#include <memory>

namespace velmora::testing {

class FakeObserverApplicationManager final : public ObserverApplicationManagerProtocol {
public:
    explicit FakeObserverApplicationManager(std::shared_ptr<platform::RunningApplication> observer)
        : observer_(std::move(observer)) {}

    std::optional<std::int32_t> observerApplicationSourcePid() const override { return std::nullopt; }
    std::shared_ptr<platform::RunningApplication> findObserverApplication(std::int32_t) const override {
        return nullptr;
    }
    std::shared_ptr<platform::RunningApplication> launchObserverApplication() const override {
        ++launches;
        return observer_;
    }

    mutable int launches = 0;

private:
    std::shared_ptr<platform::RunningApplication> observer_;
};

} // namespace velmora::testing
