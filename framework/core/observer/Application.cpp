#include "framework/core/observer/Application.h"

#include "framework/core/app/VelmoraApp.h"

namespace velmora {

std::shared_ptr<BaseAppProtocol> Application::shared() {
    return VelmoraApp::shared();
}

} // namespace velmora
