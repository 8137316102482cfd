#pragma once
// A presentation as a simulated Keynote or PowerPoint opens it. Plain values; any thread.
#include "platform/desktop/DesktopPicture.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SimulatedSlide {
    // Keynote's presenter notes; PowerPoint's notes text when notesShapes is empty.
    std::string notes;
    // What the slide show window shows; DesktopPicture::slide(number) when none.
    std::optional<DesktopPicture> picture;
    // PowerPoint: the text of each shape of the notes page, in order; none is a shape without
    // text. When empty, the notes page holds a slide-image placeholder without text followed by
    // a body placeholder holding `notes`.
    std::vector<std::optional<std::string>> notesShapes;
};

struct SimulatedPresentation {
    std::string name;                  // "Quarterly Review.key"
    std::optional<std::string> path;   // the file; none for a presentation never saved
    std::vector<SimulatedSlide> slides;
};

} // namespace platform
