#pragma once
// Stops a fuzz run with a readable reason when a property breaks.
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace fuzzing
