#pragma once
// Whole-process memory figures for benchmarks: the peak resident set (VmHWM) before and after
// the run, read from /proc/self/status.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace velmora::bench {

// A "<field>: <n> kB" line of /proc/self/status; 0 when absent.
inline long statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

// Runs the registered benchmarks, then prints the peak resident memory at start and of the run.
inline int runReportingPeakMemory(int argc, char** argv) {
    const long startPeak = statusKilobytes("VmHWM");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak resident memory at start (VmHWM): %ld kB\n", startPeak);
    std::printf("peak resident memory of the whole run (VmHWM): %ld kB\n", statusKilobytes("VmHWM"));
    return 0;
}

} // namespace velmora::bench
