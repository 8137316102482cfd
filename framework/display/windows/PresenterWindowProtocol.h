#pragma once
// The presenter window as the rest of the system sees it.
#include "framework/display/windows/WindowProtocol.h"

namespace velmora {

class PresenterWindowProtocol : public virtual WindowProtocol {};

} // namespace velmora
