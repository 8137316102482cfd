// Presentation tracking hot paths: one slide-change monitor tick while a simulated Keynote plays
// a deck whose current slide has 64 KiB of presenter notes (scripting reads, slide comparison,
// the "SlideSourceDetected" announcement), and parsing 1 MiB of notes into a poll page URL.
#include "framework/presentation/keynote/KeynoteSource.h"
#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSource.h"
#include "framework/presentation/monitor/PresentationChangeEventHandler.h"
#include "framework/presentation/parsing/PollSpecifications.h"
#include "framework/presentation/parsing/PollSpecificationsParser.h"
#include "framework/presentation/source/ApplicationPresentationSource.h"
#include "framework/presentation/source/ApplicationRepository.h"
#include "framework/presentation/source/RunningActiveApplication.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace velmora;

// Discards every log message, so the benchmarks measure no logging work.
class QuietLogger final : public LoggerProtocol {
public:
    void log(LogLevel, const platform::Object&, const std::string&) const override {}
};

// A host with no change event handler and a poll window set that is never open, so ticks only read
// and compare slides.
class BenchHost final : public PresentationHostProtocol {
public:
    std::shared_ptr<const LoggerProtocol> logger() const override { return logger_; }
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override {
        return nullptr;
    }
    bool isPollWindowSetOpen() const override { return false; }

private:
    std::shared_ptr<const LoggerProtocol> logger_ = std::make_shared<QuietLogger>();
};

// Starts with a 31-character first line that holds a vlm tag, then pads with the speaker line. The
// resize cuts the last line mid-way, so the result is exactly size bytes; for 65536 the loop
// overshoots and then trims back.
std::string notesOfSize(std::size_t size) {
    std::string notes = "Ask the room <vlm>abc123</vlm>\n";
    const std::string line = "Speaker note line with some words to say. ";
    while (notes.size() < size) notes += line;
    notes.resize(size);
    return notes;
}

// listing: how the source finds running Keynotes; empty = the platform's full lookup.
void runKeynoteTicks(benchmark::State& state, bool cachedListing) {
    platform::dispatch::useManualBackend();
    auto defaults = std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>());
    // The 0.5 s interval matches the 0.5 s advanced per iteration below, so each iteration runs
    // one tick.
    defaults->registerDefaults({{"timerInterval", 0.5}});
    platform::UserDefaults::setStandard(defaults);

    auto desktop = platform::Desktop::makeDefault();
    platform::Desktop::install(desktop);
    auto keynote = std::make_shared<platform::KeynoteSimulation>();
    const pid_t pid = desktop->addApplication(keynote);
    const std::string notes = notesOfSize(64 * 1024);
    // The current slide carries the 64 KiB notes; the second slide only has short notes.
    keynote->open({"Deck.key", "/Users/me/Deck.key", {{notes, std::nullopt, {}}, {"second", std::nullopt, {}}}});
    keynote->startSlideShow(0, 1);

    auto host = std::make_shared<BenchHost>();
    // Left null when not cached, which makes the source use the platform's full
    // running-application lookup.
    std::shared_ptr<const ApplicationRepositoryProtocol> repository;
    if (cachedListing) {
        // The lookup result is captured once and returned for any name the repository is asked
        // for.
        const ActiveApplications running{RunningActiveApplication::withProcessIdentifier(pid)};
        repository = std::make_shared<ApplicationRepository>([running](const std::string&) { return running; });
    }
    auto source = std::make_shared<ApplicationPresentationSource>(std::make_shared<KeynoteSource>(nullptr, nullptr, host),
                                                                  repository, nullptr, nullptr, host);
    auto monitor = PresentationChangeEventHandler::make({source}, host);
    monitor->begin();
    platform::dispatch::runUntilIdle();  // the first tick reports the slide; later ones compare

    for (auto _ : state) platform::dispatch::advance(0.5);  // exactly one tick
    // Each tick reads the whole notes of the current slide, so the bytes per iteration are the
    // notes' size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(notes.size()));
    // The monitor is stopped and the desktop uninstalled so the next benchmark builds its own.
    monitor->stop();
    platform::Desktop::install(nullptr);
}
void BM_KeynoteTick64KiBNotes(benchmark::State& state) { runKeynoteTicks(state, false); }
BENCHMARK(BM_KeynoteTick64KiBNotes)->Unit(benchmark::kMicrosecond);

// The same tick with the running Keynote found once up front: what the tick costs beyond the
// platform's running-application lookup.
void BM_KeynoteTick64KiBNotesCachedLookup(benchmark::State& state) { runKeynoteTicks(state, true); }
BENCHMARK(BM_KeynoteTick64KiBNotesCachedLookup)->Unit(benchmark::kMicrosecond);

void BM_ParseNotes1MiB(benchmark::State& state) {
    // The tags sit at the end, so both searches cross the whole text.
    std::string notes = notesOfSize(1024 * 1024);
    // Blanking the first 31 characters removes the leading vlm tag, so no tag is found until the
    // end.
    notes.replace(0, 31, std::string(31, ' '));
    // Exactly 20 characters: the tag pair around "code 42" plus two spaces, replacing the text's
    // last 20 bytes.
    notes.replace(notes.size() - 20, 20, "<vlm>code 42</vlm>  ");
    const SlideDetails slide(std::make_shared<PresentationDetails>(std::nullopt), 1, notes,
                             std::make_shared<SlideSource>(SlideSourceId::pid(1), nullptr));
    // Built with an empty configuration, so only the notes drive the parse.
    const PollSpecificationsParser parser({});
    const auto base = *platform::Url::parse("https://slides.velmora.com");
    for (auto _ : state) {
        auto specifications = parser.parse(slide);
        // The parse result is read as PollSpecifications to get the code and extensions the URL is
        // built from.
        const auto& parsed = static_cast<const PollSpecifications&>(*specifications);
        auto url = PollSpecifications::pollPageUrl(base, parsed.code(), parsed.extensions());
        // Keeps the URL alive so the parse and URL building are not optimised away.
        benchmark::DoNotOptimize(url);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(notes.size()));
}
BENCHMARK(BM_ParseNotes1MiB)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
