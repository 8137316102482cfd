#pragma once
// Base of objects whose properties can be observed by key path. Registrations are kept here;
// when a property changed, the subclass calls didChangeValue(keyPath), and every observer
// registered for that key path is told on a later turn of the main queue, never inside the call
// that made the change. An observer removed (or destroyed) before that turn is not told, nor is
// any observer once the observable object is gone.
// Observable objects live in a std::shared_ptr (changes are delivered with the object); a
// subclass that needs shared_from_this uses sharedFromThisAs<T>() instead of adding its own
// enable_shared_from_this. Thread-safe; observers are called without any lock held.
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace platform {

class Observable : public Object, public std::enable_shared_from_this<Observable> {
public:
    Observable();
    ~Observable() override;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // The observer is held weakly. Registering the same observer for the same key path twice
    // gives two registrations (and two calls per change), as the platform does.
    void addObserver(const std::shared_ptr<KeyValueObserver>& observer, std::string keyPath);
    // Removes one registration of `observer` for `keyPath`.
    void removeObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath);
    // Removes every registration of `observer`.
    void removeObserver(const std::shared_ptr<KeyValueObserver>& observer);

protected:
    void didChangeValue(const std::string& keyPath);

    template <class T> std::shared_ptr<T> sharedFromThisAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

private:
    struct Registry;
    std::shared_ptr<Registry> registry_;
};

} // namespace platform
