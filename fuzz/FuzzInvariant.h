#pragma once
// The fuzz targets' one check: a broken invariant aborts, which libFuzzer reports as a crash and
// keeps the input as an artifact.
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzzing {

inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace velmora::fuzzing
