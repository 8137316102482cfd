#pragma once
// Where the application domain of a UserDefaults lives. Implementations are thread-safe.
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>

namespace platform {

class UserDefaultsStore {
public:
    // An immutable picture of the domain: readers share it instead of copying the domain.
    using Snapshot = std::shared_ptr<const Dictionary>;

    UserDefaultsStore() = default;
    virtual ~UserDefaultsStore() = default;
    UserDefaultsStore(const UserDefaultsStore&) = delete;
    UserDefaultsStore& operator=(const UserDefaultsStore&) = delete;

    // The domain as it is now (never null), re-read when someone else changed it.
    virtual Snapshot load() = 0;
    // Applies `change` to the current domain and keeps the result when it differs (an unchanged
    // domain is not written). False when keeping it failed; the domain is then as before.
    virtual bool update(const std::function<void(Dictionary&)>& change) = 0;
    // Looks for changes by others now, where load() may look only now and then.
    virtual void synchronize() { load(); }
};

} // namespace platform
