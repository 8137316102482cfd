// The application's entry point: everything happens in the framework, which reads the command
// line itself.
#include "framework/core/app/VelmoraApp.h"

int main() {
    {
        // The scope stands in for the autorelease pool the start-up runs in. initialize() ends by
        // running the main loop and does not return in practice; its result is not the exit status.
        [[maybe_unused]] const std::int32_t result = velmora::VelmoraApp::initialize();
    }
    return 0;
}
