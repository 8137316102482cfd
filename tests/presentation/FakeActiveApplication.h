#pragma once
// A running application for the presentation source tests: a process identifier, whether it is
// active, and the activations it received. Thread-safe.
#include "framework/presentation/source/ActivatableApplicationProtocol.h"

#include <atomic>

namespace velmora::testing {

class FakeActiveApplication final : public ActivatableApplicationProtocol {
public:
    explicit FakeActiveApplication(std::int32_t pid, bool active = true) : pid_(pid), active_(active) {}

    std::int32_t processIdentifier() const override { return pid_; }
    bool isActive() const override { return active_.load(); }
    void activate() const override { activations_.fetch_add(1); }

    void setActive(bool active) { active_.store(active); }
    int activations() const { return activations_.load(); }

private:
    const std::int32_t pid_;
    std::atomic<bool> active_;
    mutable std::atomic<int> activations_{0};
};

} // namespace velmora::testing
