// Finding running applications: one lookup for a simulated application's bundle identifier
// (what every monitor tick asks, twice) and one for a bundle of our own with two instances
// running (what a launch asks).
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Workspace.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A throw-away X.app whose executable is a copy of /bin/sleep, with two instances running.
class SleeperBundle {
public:
    SleeperBundle() : identifier_("com.velmora.bench.sleeper." + std::to_string(::getpid())) {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        const auto path = root_ / "Sleeper.app";
        fs::create_directories(path / "Contents" / "MacOS");
        std::ofstream(path / "Contents" / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
            << "<key>CFBundleExecutable</key><string>sleeper</string>\n"
            << "<key>CFBundleIdentifier</key><string>" << identifier_ << "</string>\n</dict></plist>\n";
        fs::copy_file("/bin/sleep", path / "Contents" / "MacOS" / "sleeper");
        for (int i = 0; i < 2; ++i) {
            std::optional<platform::Error> error;
            if (auto app = platform::Workspace::shared().launchApplication(platform::Url::fileUrl(path.string(), true),
                                                                          {true, true, true}, {"600"}, &error))
                running_.push_back(app);
        }
    }
    ~SleeperBundle() {
        for (auto& app : running_) app->forceTerminate();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    SleeperBundle(const SleeperBundle&) = delete;
    SleeperBundle& operator=(const SleeperBundle&) = delete;
    const std::string& identifier() const { return identifier_; }
    std::size_t launched() const { return running_.size(); }

private:
    std::string identifier_;
    fs::path root_;
    std::vector<std::shared_ptr<platform::RunningApplication>> running_;
};

void setUp() {
    static const bool done = [] {
        platform::dispatch::useManualBackend();
        platform::Trace::shared().setSink([](const std::string&) {});
        platform::Desktop::install(platform::Desktop::makeDefault());
        return true;
    }();
    (void)done;
}

void BM_RunningApplicationsOfKeynote(benchmark::State& state) {
    setUp();
    const std::string identifier = platform::KeynoteSimulation::identifier;
    for (auto _ : state) benchmark::DoNotOptimize(platform::RunningApplication::runningApplications(identifier));
}
BENCHMARK(BM_RunningApplicationsOfKeynote);

void BM_RunningApplicationsOfOwnBundle(benchmark::State& state) {
    setUp();
    // One bundle for every run: instances killed at the end of a run may not have ended yet when
    // the next run looks.
    static const SleeperBundle bundle;
    for (auto _ : state) {
        auto found = platform::RunningApplication::runningApplications(bundle.identifier());
        if (found.size() != bundle.launched()) state.SkipWithError("wrong number of instances found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RunningApplicationsOfOwnBundle);

} // namespace

BENCHMARK_MAIN();
