/*
 * Keeps key-path registrations in a Registry shared by the observable and each queued delivery, so
 * a delivery that runs after the object is destroyed still has a valid registry and finds alive
 * false. didChangeValue() snapshots the ids registered for the key path and queues one main-queue
 * task. That task rechecks each id under the mutex, then calls the observer with the lock
 * released. Ids rather than observers are captured, so a registration removed in between is
 * skipped.
 */
#include "platform/foundation/Observable.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

struct Observable::Registry {
    struct Registration {
        std::uint64_t id;
        std::string keyPath;
        std::weak_ptr<KeyValueObserver> observer;
    };

    std::mutex mutex;
    std::uint64_t nextId = 1;
    bool alive = true; // false once the observable object is gone
    std::vector<Registration> registrations;

    bool isRegistered(std::uint64_t id) {
        return std::any_of(registrations.begin(), registrations.end(),
                           [&](const auto& r) { return r.id == id; });
    }
};

Observable::Observable() : registry_(std::make_shared<Registry>()) {}

Observable::~Observable() {
    std::lock_guard lock(registry_->mutex);
    registry_->alive = false;
    registry_->registrations.clear();
}

void Observable::addObserver(const std::shared_ptr<KeyValueObserver>& observer, std::string keyPath) {
    if (!observer) return;
    std::lock_guard lock(registry_->mutex);
    auto& registrations = registry_->registrations;
    // Observers that went away without removing themselves leave nothing behind.
    registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                       [](const auto& r) { return r.observer.expired(); }),
                        registrations.end());
    // Ids only grow, so a removed registration's id never comes back for a later one.
    registrations.push_back({registry_->nextId++, std::move(keyPath), observer});
}

void Observable::removeObserver(const std::shared_ptr<KeyValueObserver>& observer,
                                const std::string& keyPath) {
    std::lock_guard lock(registry_->mutex);
    auto& registrations = registry_->registrations;
    auto it = std::find_if(registrations.begin(), registrations.end(), [&](const auto& r) {
        return r.keyPath == keyPath && r.observer.lock() == observer;
    });
    // Only the first match goes, so an observer registered twice for a key path needs two calls.
    if (it != registrations.end()) registrations.erase(it);
}

void Observable::removeObserver(const std::shared_ptr<KeyValueObserver>& observer) {
    std::lock_guard lock(registry_->mutex);
    auto& registrations = registry_->registrations;
    registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                       [&](const auto& r) { return r.observer.lock() == observer; }),
                        registrations.end());
}

void Observable::didChangeValue(const std::string& keyPath) {
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(registry_->mutex);
        for (const auto& registration : registry_->registrations)
            if (registration.keyPath == keyPath) ids.push_back(registration.id);
    }
    if (ids.empty()) return;
    // Empty when the object is not owned by a shared_ptr; observers then get a null object.
    std::weak_ptr<Observable> self = weak_from_this();
    DispatchQueue::main()->async([registry = registry_, self, keyPath, ids] {
        // Keeps the object alive while its observers run, if it still exists.
        std::shared_ptr<Object> object = self.lock();
        for (auto id : ids) {
            std::shared_ptr<KeyValueObserver> observer;
            {
                std::lock_guard lock(registry->mutex);
                // Skips ids removed since the snapshot. If A and B were snapshotted and A's
                // callback removes B, then B is not called.
                if (!registry->alive || !registry->isRegistered(id)) continue;
                for (const auto& registration : registry->registrations)
                    if (registration.id == id) observer = registration.observer.lock();
            }
            if (observer) observer->observeValue(keyPath, object);
        }
    });
}

} // namespace platform
