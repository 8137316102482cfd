#pragma once
// The end of the tests where a main instance started as "main" crashed, its observer `lone` stayed,
// and a launch by hand started as "next" could not tell that observer it was taken up.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <chrono>
#include <sys/types.h>

namespace velmora::e2e {

// `next` keeps the observer it launches, which watches it: over `watchedFor` only `lone`, `next`
// and that observer run, and `lone` never hears it was taken up. When `next` crashes in turn its
// observer shows the form. Both observers are ended.
void expectItKeepsItsOwnObserver(const AppBundleCopy& bundle, pid_t lone, AppProcess& next,
                                 std::chrono::milliseconds watchedFor);

} // namespace velmora::e2e
