// The application's entry point: everything happens in the framework, which reads the command
// line itself.
#include "framework/core/app/VelmoraApp.h"
#include "platform/desktop/Desktop.h"

#include <cstdio>
#include <cstdlib>

int main() {
    // The desktop comes first: a scenario that cannot be used stops the start before anything
    // else runs, rather than leaving the process on a desktop nobody asked for.
    if (const auto error = platform::Desktop::startFromEnvironment()) {
        std::fprintf(stderr, "velmora: %s\n", error->c_str());
        return EXIT_FAILURE;
    }
    {
        // The scope stands in for the autorelease pool the start-up runs in. initialize() ends by
        // running the main loop and does not return in practice; its result is not the exit status.
        [[maybe_unused]] const std::int32_t result = velmora::VelmoraApp::initialize();
    }
    return 0;
}
