#pragma once
// Where the application domain of a UserDefaults lives. Implementations are thread-safe.
#include "platform/foundation/Value.h"

#include <functional>

namespace platform {

class UserDefaultsStore {
public:
    UserDefaultsStore() = default;
    virtual ~UserDefaultsStore() = default;
    UserDefaultsStore(const UserDefaultsStore&) = delete;
    UserDefaultsStore& operator=(const UserDefaultsStore&) = delete;

    // The domain as it is now, re-read when someone else changed it.
    virtual Dictionary load() = 0;
    // Applies `change` to the current domain and keeps the result when it differs (an unchanged
    // domain is not written). False when keeping it failed; the domain is then as before.
    virtual bool update(const std::function<void(Dictionary&)>& change) = 0;
};

} // namespace platform
