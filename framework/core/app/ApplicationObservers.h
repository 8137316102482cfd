#pragma once
// The process-wide list of notification-center registrations that live as long as the
// application: the launch's two and the application object's three. Emptied, last first, when
// the application terminates. Never destroyed. Thread-safe.
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

class ApplicationObservers {
public:
    using Token = std::shared_ptr<platform::NotificationObserverToken>;

    static ApplicationObservers& shared();

    void append(const std::vector<Token>& tokens);
    std::vector<Token> tokens() const;
    // Takes the tokens out one by one, last registered first, removing each from `center`.
    void removeAll(platform::NotificationCenter& center);

private:
    ApplicationObservers() = default;

    mutable std::mutex mutex_;
    std::vector<Token> tokens_;
};

} // namespace velmora
