/*
 * Default Responder behaviour: each input method ignores its event, and tryToPerform() and
 * setOutlet() report that nothing was handled.
 */
#include "platform/appkit/Responder.h"

namespace platform {

void Responder::mouseDown(const std::shared_ptr<Event>&) {}
void Responder::rightMouseDown(const std::shared_ptr<Event>&) {}
void Responder::keyDown(const std::shared_ptr<Event>&) {}
void Responder::keyUp(const std::shared_ptr<Event>&) {}

bool Responder::tryToPerform(const std::string&, const std::shared_ptr<Object>&) {
    return false;
}

bool Responder::setOutlet(const std::string&, const std::shared_ptr<Object>&) {
    return false;
}

} // namespace platform
