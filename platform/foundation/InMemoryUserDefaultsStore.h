#pragma once
// An application domain that lives in memory only (tests). Thread-safe.
#include "platform/foundation/UserDefaultsStore.h"

#include <mutex>

namespace platform {

class InMemoryUserDefaultsStore : public UserDefaultsStore {
public:
    explicit InMemoryUserDefaultsStore(Dictionary initial = {})
        : domain_(std::make_shared<const Dictionary>(std::move(initial))) {}

    Snapshot load() override;
    bool update(const std::function<void(Dictionary&)>& change) override;

private:
    std::mutex mutex_;
    Snapshot domain_;
};

} // namespace platform
