// Fuzzes the PowerPoint notes: a simulated PowerPoint plays one slide whose notes page holds the
// shapes the input describes, some members possibly missing, and the PowerPoint source reads it
// through the scripting bridge. The notes are exactly the shapes' texts joined in order (shapes
// without text add nothing; a missing text member makes every shape add nothing), and the slide
// is reported exactly when the notes page, its shapes and the slide number answer.
//
// Input: the first byte chooses the members to hide (one bit each, in `hideable` order); the
// rest is the shapes' texts separated by 0x1e, where a text starting with 0x1f is a shape
// without text.
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/powerpoint/PowerPointSource.h"
#include "framework/presentation/source/ActiveApplicationProtocol.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "platform/scripting/SimulatedScriptingObject.h"
#include "fuzz/FuzzInvariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* hideable[] = {"textFrame", "textRange", "content", "hasText",
                                    "notesPage", "shapes",    "slideNumber", "version"};
constexpr std::size_t maximumShapes = 64;

using velmora::fuzzing::require;

class Running final : public velmora::ActiveApplicationProtocol {
public:
    std::int32_t processIdentifier() const override { return 1; }
    bool isActive() const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned hidden = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::optional<std::string>> shapes;
    std::string expected;
    for (std::size_t start = 0; start <= rest.size() && shapes.size() < maximumShapes;) {
        auto end = rest.find('\x1e', start);
        if (end == std::string_view::npos) end = rest.size();
        const auto text = rest.substr(start, end - start);
        if (!text.empty() && text.front() == '\x1f') {
            shapes.emplace_back(std::nullopt);
        } else {
            shapes.emplace_back(std::string(text));
            expected += text;
        }
        start = end + 1;
    }

    auto powerPoint = std::make_shared<platform::PowerPointSimulation>(1);
    powerPoint->open({"Deck.pptx", "/Users/me/Deck.pptx", {{"", std::nullopt, shapes}}});
    require(powerPoint->startSlideShow(0, 1), "the show starts");
    for (std::size_t bit = 0; bit < std::size(hideable); ++bit)
        if (hidden & (1u << bit)) powerPoint->hideMember(hideable[bit]);

    const velmora::PowerPointSource source(nullptr, [powerPoint](pid_t) {
        return std::make_shared<platform::SimulatedScriptingApplication>(powerPoint);
    });
    const auto slide = source.slide(Running());

    const bool reachable = (hidden & 0x70u) == 0;  // notesPage, shapes, slideNumber
    require((slide != nullptr) == reachable, "a slide exactly when its notes page and number answer");
    if (!slide) return 0;
    require(slide->number() == 1, "the slide shown");
    const bool textMembers = (hidden & 0x0fu) == 0;
    require(slide->notes() == (textMembers ? expected : std::string()), "the notes are the shapes' texts in order");
    require((slide->source()->details() != nullptr) == !(hidden & 0x80u), "details exactly with a version");
    return 0;
}
