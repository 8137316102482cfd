#pragma once
// Keynote over the scripting bridge: reads the current slide of a playing slide show and sends
// next, previous and end. Every member is sent after a responds-to test; anything missing means no
// slide or no command. Each operation opens its own scripting application object for the given
// process and keeps nothing. Immutable; reading runs on the monitor's queue, commands and window
// classification on the main thread.
#include "framework/display/ImageComparerProtocol.h"
#include "framework/presentation/host/PresentationHostProtocol.h"
#include "framework/presentation/keynote/KeynoteWindowClassifier.h"
#include "framework/presentation/scripting/ScriptingReads.h"
#include "framework/presentation/source/ApplicationSourceProtocol.h"

#include <memory>
#include <string>

namespace velmora {

class KeynoteSource final : public ApplicationSourceProtocol, public platform::Object {
public:
    static inline const std::string bundleIdentifier = "com.apple.iWork.Keynote";

    // A null comparer means ImageComparer with its default pixel extractor; an empty opener uses
    // the scripting bridge; without a host the registered one logs. The error handler lookup is
    // where a missing reference picture is reported; empty: not reported.
    explicit KeynoteSource(std::shared_ptr<const ImageComparerProtocol> presentationViewImageComparer = nullptr,
                           ScriptingApplicationOpener opener = {},
                           std::shared_ptr<const PresentationHostProtocol> host = nullptr,
                           KeynoteWindowClassifier::ErrorHandlerLookup errorHandler = {});

    // The reference picture of Keynote's presenter view: the framework bundle's
    // "presenter-view.png", decoded once per process (also when threads ask at the same moment)
    // and kept. Null when it is missing or cannot be decoded. Any thread.
    static std::shared_ptr<const Image> previewViewCGImage();

    // Scores captures against the presenter-view reference when classifying several windows.
    const std::shared_ptr<const ImageComparerProtocol>& presentationViewImageComparer() const {
        return presentationViewImageComparer_;
    }

    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> slide(const ActiveApplicationProtocol& fromActiveApplication) const override;
    void showNextSlide(const ActiveApplicationProtocol& fromActiveApplication) const override;
    void showPreviousSlide(const ActiveApplicationProtocol& fromActiveApplication) const override;
    void endSlideShow(const ActiveApplicationProtocol& fromActiveApplication) const override;
    bool isPlayingSlideShow(const ActiveApplicationProtocol& application) const override;
    // A single window is the presentation view; several are told apart by how much their screen's
    // capture looks like the presenter view.
    ClassifiedWindows classifyWindows(const ApplicationWindows& windows) const override;

private:
    std::shared_ptr<platform::ScriptingApplication> open(const ActiveApplicationProtocol& application) const;
    // The last window's document while a slide show plays; null otherwise.
    static std::shared_ptr<platform::ScriptingObject> playingDocument(platform::ScriptingApplication& keynote);

    const PresentationSourceMetadata metadata_;
    const std::shared_ptr<const ImageComparerProtocol> presentationViewImageComparer_;
    const ScriptingApplicationOpener opener_;
    const std::shared_ptr<const PresentationHostProtocol> host_;
    const KeynoteWindowClassifier classifier_;
};

} // namespace velmora
