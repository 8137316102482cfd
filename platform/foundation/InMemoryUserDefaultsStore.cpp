#include "platform/foundation/InMemoryUserDefaultsStore.h"

namespace platform {

Dictionary InMemoryUserDefaultsStore::load() {
    std::lock_guard lock(mutex_);
    return domain_;
}

bool InMemoryUserDefaultsStore::update(const std::function<void(Dictionary&)>& change) {
    std::lock_guard lock(mutex_);
    change(domain_);
    return true;
}

} // namespace platform
