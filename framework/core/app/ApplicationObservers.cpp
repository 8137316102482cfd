#include "framework/core/app/ApplicationObservers.h"

namespace velmora {

ApplicationObservers& ApplicationObservers::shared() {
    // Leaked: observers may still be removed while the process exits.
    static auto* instance = new ApplicationObservers;
    return *instance;
}

void ApplicationObservers::append(const std::vector<Token>& tokens) {
    std::lock_guard lock(mutex_);
    tokens_.insert(tokens_.end(), tokens.begin(), tokens.end());
}

std::vector<ApplicationObservers::Token> ApplicationObservers::tokens() const {
    std::lock_guard lock(mutex_);
    return tokens_;
}

void ApplicationObservers::removeAll(platform::NotificationCenter& center) {
    for (;;) {
        Token last;
        {
            std::lock_guard lock(mutex_);
            if (tokens_.empty()) return;
            last = std::move(tokens_.back());
            tokens_.pop_back();
        }
        // Outside the lock: the center must never be called while we hold it.
        center.removeObserver(last);
    }
}

} // namespace velmora
