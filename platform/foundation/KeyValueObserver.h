#pragma once
// Receives the changes of the properties it registered for with an Observable. Called on the main
// thread, on a later main-queue turn than the change.
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace platform {

class KeyValueObserver {
public:
    KeyValueObserver() = default;
    virtual ~KeyValueObserver() = default;
    KeyValueObserver(const KeyValueObserver&) = delete;
    KeyValueObserver& operator=(const KeyValueObserver&) = delete;

    virtual void observeValue(const std::string& keyPath, const std::shared_ptr<Object>& object) = 0;
};

} // namespace platform
