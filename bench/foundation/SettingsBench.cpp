// Settings: loading a file of many keys (linear, not quadratic), and what one monitor tick
// costs in settings: reading the timing keys and writing an unchanged "sources" dictionary.
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "platform/foundation/SettingsJson.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace {

// A fresh folder made by mkdtemp, whose six X's are replaced to make a unique name. The folder and
// everything in it are removed on destruction.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-settings-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

// Writes keys key0 to key(count-1) with values 0 to count-1. For example, a count of 1250 gives
// settings-1250.json with key0 to key1249.
std::string fileWithKeys(const Folder& folder, int count) {
    platform::Dictionary domain;
    for (int i = 0; i < count; ++i) domain.set("key" + std::to_string(i), i);
    std::string path = folder.path + "/settings-" + std::to_string(count) + ".json";
    std::ofstream(path) << *platform::settingsToJson(domain);
    return path;
}

void BM_LoadFileOfKeys(benchmark::State& state) {
    Folder folder;
    const auto path = fileWithKeys(folder, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new store and settings object in each iteration, so every iteration pays for reading
        // and parsing the whole file.
        platform::UserDefaults defaults(std::make_shared<platform::JsonFileUserDefaultsStore>(path));
        benchmark::DoNotOptimize(defaults.integerForKey("key0"));
    }
    // Records N so that Complexity() can fit the growth across the key counts.
    state.SetComplexityN(state.range(0));
}
// Counts from 1250 to 20000 in steps of a factor of about four. The fitted curve should come out
// linear.
BENCHMARK(BM_LoadFileOfKeys)->RangeMultiplier(4)->Range(1250, 20000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_TickSettings(benchmark::State& state) {
    Folder folder;
    const auto path = fileWithKeys(folder, 10);
    // One load outside the loop, so only the per-tick reads and writes are timed.
    platform::UserDefaults defaults(std::make_shared<platform::JsonFileUserDefaultsStore>(path));
    // Stored before the loop, so each iteration writes a dictionary equal to the one already
    // there.
    defaults.set("sources", platform::Dictionary{{"Keynote", "13.1"}});
    for (auto _ : state) {
        // Neither timing key is among the file's keyN entries, so these reads look up keys the
        // file does not hold.
        benchmark::DoNotOptimize(defaults.doubleForKey("timerInterval"));
        benchmark::DoNotOptimize(defaults.doubleForKey("postActivateDelay"));
        auto sources = defaults.dictionaryForKey("sources").value_or(platform::Dictionary{});
        sources.set("Keynote", "13.1");
        benchmark::DoNotOptimize(defaults.set("sources", sources));
    }
}
BENCHMARK(BM_TickSettings);

} // namespace

BENCHMARK_MAIN();
