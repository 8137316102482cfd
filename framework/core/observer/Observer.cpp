/*
 * Every change runs the callback; an empty one does nothing.
 */
#include "framework/core/observer/Observer.h"

namespace velmora {

void Observer::observeValue(const std::string&, const std::shared_ptr<platform::Object>&) {
    if (callback_) callback_();
}

} // namespace velmora
