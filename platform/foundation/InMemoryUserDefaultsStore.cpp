/*
 * Holds the domain as one immutable shared snapshot under a mutex: load returns it, and update
 * edits a copy and swaps it in only when it changed.
 */
#include "platform/foundation/InMemoryUserDefaultsStore.h"

namespace platform {

UserDefaultsStore::Snapshot InMemoryUserDefaultsStore::load() {
    std::lock_guard lock(mutex_);
    return domain_;
}

bool InMemoryUserDefaultsStore::update(const std::function<void(Dictionary&)>& change) {
    std::lock_guard lock(mutex_);
    Dictionary changed = *domain_;
    change(changed);
    if (changed != *domain_) domain_ = std::make_shared<const Dictionary>(std::move(changed));
    return true;
}

} // namespace platform
