// Report spool growth while a show plays: each iteration is one simulated hour of monitor ticks
// (2 per second) that each leave the four slide breadcrumbs through the error handler, with
// 1 KiB, 64 KiB and 1 MiB of notes. Reports "spool bytes/hour" (what the hour added on disk) and
// the time per tick, with error tracking off (no key, as shipped) and on, for a slide that never
// changes and for one that changes every 10 s.
#include "bench/support/PeakMemory.h"
#include "framework/core/errors/ErrorHandler.h"

#include "platform/foundation/Url.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"
#include "platform/services/ReportSpool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int ticksPerHour = 2 * 3600;

std::string& stateHome() {
    static auto* path = new std::string();
    return *path;
}

std::uintmax_t spoolBytes() {
    std::uintmax_t total = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stateHome(), ignored))
        if (entry.is_regular_file(ignored)) total += entry.file_size(ignored);
    return total;
}

velmora::ErrorHandler& handler(bool tracking) {
    if (tracking) {
        static auto* on = [] {
            auto tracker = std::make_shared<platform::ErrorTracker>(platform::ReportSpool::shared());
            tracker->start("0123456789abcdef0123456789abcdef");  // the first start decides
            return new velmora::ErrorHandler(platform::CrashReporter::shared(), platform::Analytics::shared(), tracker);
        }();
        return *on;
    }
    static auto* off = new velmora::ErrorHandler(platform::CrashReporter::shared(), platform::Analytics::shared(),
                                                 platform::ErrorTracker::shared());
    return *off;
}

// state.range(0): notes size; range(1): tracking on; range(2): ticks between slide changes (0: never).
void BM_SimulatedHourOfTicks(benchmark::State& state) {
    const auto notesSize = static_cast<std::size_t>(state.range(0));
    auto& errors = handler(state.range(1) != 0);
    const auto changeEvery = state.range(2);
    const platform::Value notes[] = {platform::Value(std::string(notesSize, 'a')),
                                     platform::Value(std::string(notesSize, 'b'))};
    const platform::Value application("Keynote 13.1");
    const platform::Value presentation(*platform::Url::parse("file:///Users/me/Talk.key"));

    double grown = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto before = spoolBytes();
        const auto start = std::chrono::steady_clock::now();
        for (int tick = 0; tick < ticksPerHour; ++tick) {
            const auto slide = changeEvery ? tick / changeEvery : 0;
            errors.breadcrumb("application", "name", application);
            errors.breadcrumb("slide", "number", platform::Value(static_cast<long long>(slide + 1)));
            errors.breadcrumb("slide", "notes", notes[slide % 2]);
            errors.breadcrumb("presentation", "url", presentation);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        grown += static_cast<double>(spoolBytes() - before);
    }
    const auto hours = static_cast<double>(state.iterations());
    state.counters["spool bytes/hour"] = grown / hours;
    state.counters["us/tick"] = seconds / hours / ticksPerHour * 1e6;
}
BENCHMARK(BM_SimulatedHourOfTicks)
    ->ArgNames({"notes", "tracking", "changeEvery"})
    ->ArgsProduct({{1024, 64 * 1024, 1024 * 1024}, {0, 1}, {0, 20}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The shared spool goes to a private folder of this run, not the user's state home.
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-spool-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    stateHome() = folder;
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const int status = velmora::bench::runReportingPeakMemory(argc, argv);
    std::printf("spool folder after the run: %ju bytes\n", spoolBytes());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
