#pragma once
// PowerPoint over the scripting bridge: reads the current slide of the running slide show with the
// text of its notes page, sends next, previous and end to the slide-show view, and classifies
// windows by name. Every member is sent after a responds-to test; anything missing means no slide
// or no command. Each operation opens its own scripting application object for the given process.
// Immutable; reading runs on the monitor's queue, commands and classification on the main thread.
#include "framework/presentation/powerpoint/PowerPointNotesCompilerProtocol.h"
#include "framework/presentation/scripting/ScriptingReads.h"
#include "framework/presentation/source/ApplicationSourceProtocol.h"

#include <memory>
#include <string>

namespace velmora {

class PowerPointSource final : public ApplicationSourceProtocol {
public:
    static inline const std::string bundleIdentifier = "com.microsoft.Powerpoint";
    // A window whose name contains this is the slide show.
    static inline const std::string slideShowWindowMarker = "Slide Show";

    // A null compiler means PowerPointNotesCompiler with a PowerPointShapeParser; an empty opener
    // uses the scripting bridge.
    explicit PowerPointSource(std::shared_ptr<const PowerPointNotesCompilerProtocol> notesTextCompiler = nullptr,
                              ScriptingApplicationOpener opener = {});

    const std::shared_ptr<const PowerPointNotesCompilerProtocol>& notesTextCompiler() const { return notesTextCompiler_; }

    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> slide(const ActiveApplicationProtocol& fromActiveApplication) const override;
    void showNextSlide(const ActiveApplicationProtocol& fromActiveApplication) const override;
    void showPreviousSlide(const ActiveApplicationProtocol& fromActiveApplication) const override;
    void endSlideShow(const ActiveApplicationProtocol& fromActiveApplication) const override;
    bool isPlayingSlideShow(const ActiveApplicationProtocol& application) const override;
    // The first window named with "Slide Show" is the presentation view, every later window a
    // non-presentation view; earlier windows are left out.
    ClassifiedWindows classifyWindows(const ApplicationWindows& windows) const override;

private:
    // Activates PowerPoint and sends `command` to the active presentation's slide-show view.
    void sendToSlideShowView(const ActiveApplicationProtocol& application, const char* command) const;

    const PresentationSourceMetadata metadata_;
    const std::shared_ptr<const PowerPointNotesCompilerProtocol> notesTextCompiler_;
    const ScriptingApplicationOpener opener_;
};

} // namespace velmora
