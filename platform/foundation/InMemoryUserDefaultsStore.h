#pragma once
// An application domain that lives in memory only (tests). Thread-safe.
#include "platform/foundation/UserDefaultsStore.h"

#include <mutex>

namespace platform {

class InMemoryUserDefaultsStore : public UserDefaultsStore {
public:
    explicit InMemoryUserDefaultsStore(Dictionary initial = {}) : domain_(std::move(initial)) {}

    Dictionary load() override;
    bool update(const std::function<void(Dictionary&)>& change) override;

private:
    std::mutex mutex_;
    Dictionary domain_;
};

} // namespace platform
