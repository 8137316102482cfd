#pragma once
// Runs a copy of this test executable as a child that reports what the platform layer sees in a
// process set up by the test (its arguments, its main bundle) and exits before any test runs.
// The report goes to the file named by VELMORA_FOUNDATION_PROBE, one value per line.
#include <string>
#include <vector>

namespace platform::testing_support {

// Starts `executable` with exactly `arguments` (argv[0] included) and the probe variable set to
// `reportPath`, waits for it and returns the report's lines; empty when it failed.
std::vector<std::string> runProbe(const std::string& executable, const std::vector<std::string>& arguments,
                                  const std::string& reportPath);

} // namespace platform::testing_support
