#pragma once
// In-process notifications. Observers register for a name and, optionally, one object (compared
// by identity; none = any object) with an optional queue: without a queue the block runs
// synchronously on the posting thread, with one it is queued there (DispatchQueue::main() = a
// later turn of the main queue). A removed observer is never called afterwards, also not for
// deliveries already queued; a block already running is not waited for.
// Thread-safe; blocks are never called under the center's lock, so they may post, add or remove.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class DispatchQueue;

struct Notification {
    std::string name;
    std::shared_ptr<Object> object;
    Dictionary userInfo;
};

// The handle addObserver() returns; pass it to removeObserver(). The registration lives on in the
// center until it is removed, whether or not the token is kept.
class NotificationObserverToken : public Object {
public:
    explicit NotificationObserverToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's center; never destroyed.
    static NotificationCenter& defaultCenter();

    // `object` is held weakly: it only names which poster's notifications to deliver.
    std::shared_ptr<NotificationObserverToken> addObserver(std::string name, std::shared_ptr<Object> object,
                                                           std::shared_ptr<DispatchQueue> queue, Block block);
    void removeObserver(const std::shared_ptr<NotificationObserverToken>& token);

    // Delivers to every matching observer, in registration order.
    void post(const Notification& notification);
    void post(std::string name, std::shared_ptr<Object> object = nullptr, Dictionary userInfo = {});

private:
    struct Registration;
    std::mutex mutex_;
    std::uint64_t nextId_ = 1;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

} // namespace platform
