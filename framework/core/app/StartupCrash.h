#pragma once
// A fault a bundle can ask for in its Info.plist, for tests of the crash path: with
// "VelmoraCrashOnceWatched" set to "YES" the main instance crashes (abort) as soon as it has its
// observer, launched or adopted, as a fault early in every start would. The bundles the build makes
// never carry the key. Main thread.
namespace velmora {

struct StartupCrash {
    static constexpr const char* infoKey = "VelmoraCrashOnceWatched";

    // Crashes when the main bundle asks for it; otherwise does nothing.
    static void crashIfAsked();
};

} // namespace velmora
