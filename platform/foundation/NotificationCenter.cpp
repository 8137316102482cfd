/*
 * Keeps observer registrations in a vector under one mutex and delivers posted notifications to
 * them. post() copies the matching registrations while locked, then calls or queues each block
 * with no lock held, so a block may re-enter the center. Each registration is shared between the
 * vector, that snapshot and any queued delivery. removeObserver() takes a registration out of the
 * vector and clears its active flag, and every delivery checks that flag right before calling the
 * block.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Registration {
    std::uint64_t id = 0;
    std::string name;
    bool anyObject = true;
    std::weak_ptr<Object> object; // compared by owner: identity, also after the object is gone
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<const Block> block;
    // Cleared by removeObserver() after the registration leaves the vector. It is atomic because
    // deliveries on other threads read it.
    std::atomic<bool> active{true};

    bool matches(const Notification& notification) const {
        if (notification.name != name) return false;
        if (anyObject) return true;
        if (!notification.object) return false;
        // Neither pointer ordering before the other by owner means both share one control block.
        // The weak pointer keeps that block, so this still works after the registered object is
        // destroyed.
        return !object.owner_before(notification.object) && !notification.object.owner_before(object);
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter; // never destroyed: posts may come at exit
    return *center;
}

std::shared_ptr<NotificationObserverToken>
NotificationCenter::addObserver(std::string name, std::shared_ptr<Object> object,
                                std::shared_ptr<DispatchQueue> queue, Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->anyObject = object == nullptr;
    registration->object = object;
    registration->queue = std::move(queue);
    registration->block = std::make_shared<const Block>(std::move(block));
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so a token never names a later registration.
    registration->id = nextId_++;
    registrations_.push_back(registration);
    return std::make_shared<NotificationObserverToken>(registration->id);
}

void NotificationCenter::removeObserver(const std::shared_ptr<NotificationObserverToken>& token) {
    if (!token) return;
    std::shared_ptr<Registration> removed;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(registrations_.begin(), registrations_.end(),
                               [&](const auto& registration) { return registration->id == token->id(); });
        if (it == registrations_.end()) return;
        removed = *it;
        registrations_.erase(it);
    }
    removed->active = false;
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_)
            if (registration->matches(notification)) matching.push_back(registration);
    }
    for (const auto& registration : matching) {
        if (!registration->queue) {
            // Checked for direct calls too: an earlier block in this same post, or another thread,
            // may have removed this observer after the snapshot.
            if (registration->active) (*registration->block)(notification);
            continue;
        }
        registration->queue->async([registration, notification] {
            if (registration->active) (*registration->block)(notification);
        });
    }
}

void NotificationCenter::post(std::string name, std::shared_ptr<Object> object, Dictionary userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

} // namespace platform
