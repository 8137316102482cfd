#pragma once
// A key-value-observing receiver that runs its callback on every change it hears of, whatever the
// key path or object. It registers nothing itself. Called on the main thread.
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Object.h"

#include <functional>

namespace velmora {

class Observer final : public platform::Object, public platform::KeyValueObserver {
public:
    explicit Observer(std::function<void()> callback) : callback_(std::move(callback)) {}

    const std::function<void()>& callback() const { return callback_; }

    void observeValue(const std::string& keyPath, const std::shared_ptr<platform::Object>& object) override;

private:
    const std::function<void()> callback_;
};

} // namespace velmora
