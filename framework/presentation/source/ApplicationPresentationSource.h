#pragma once
// Turns a Keynote or PowerPoint source into a PresentationSource: a slide is read only from the
// active instance; a command goes to the process that showed the slide after activating it and
// waiting "postActivateDelay", with the monitor paused meanwhile; the windows to cover are the
// classified on-screen windows of that process. Immutable.
#include "framework/display/window/ApplicationWindowCollectionIdentifierProtocol.h"
#include "framework/presentation/host/PresentationHostProtocol.h"
#include "framework/presentation/source/ActivatableApplicationProtocol.h"
#include "framework/presentation/source/ApplicationRepositoryProtocol.h"
#include "framework/presentation/source/ApplicationSourceProtocol.h"
#include "framework/presentation/source/PresentationSource.h"

#include <memory>
#include <string>

namespace velmora {

class ApplicationPresentationSource final : public PresentationSource {
public:
    // Empty arguments get the defaults: an ApplicationRepository with the default listing, an
    // ApplicationWindowCollectionIdentifier with its default factory, the platform's lookup of
    // running applications by process identifier, and the registered host.
    explicit ApplicationPresentationSource(
        std::shared_ptr<const ApplicationSourceProtocol> source,
        std::shared_ptr<const ApplicationRepositoryProtocol> applicationRepository = nullptr,
        std::shared_ptr<const ApplicationWindowCollectionIdentifierProtocol> applicationWindowCollectionIdentifier = nullptr,
        RunningApplicationLookup runningApplicationWithProcessIdentifier = {},
        std::shared_ptr<const PresentationHostProtocol> host = nullptr);

    const std::shared_ptr<const ApplicationWindowCollectionIdentifierProtocol>& applicationWindowCollectionIdentifier() const {
        return applicationWindowCollectionIdentifier_;
    }
    const std::shared_ptr<const ApplicationSourceProtocol>& source() const { return source_; }
    const std::shared_ptr<const ApplicationRepositoryProtocol>& applicationRepository() const {
        return applicationRepository_;
    }
    const std::string& presentationSourceId() const { return source_->metadata().identifier; }
    // The "postActivateDelay" setting, read now.
    static double postActivateDelay();

    const PresentationSourceMetadata& metadata() const override { return source_->metadata(); }
    PresentationMetadataList openPresentations() const override { return source_->openPresentations(); }
    std::shared_ptr<const SlideDetailsProtocol> currentSlide() const override;
    void activatePresentation(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                              PresentationAction withAction) const override;
    // One activation, one pause and, "postActivateDelay" later, every command in order; without
    // actions only the activation (no pause, nothing scheduled).
    void activatePresentationWithActions(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                                         const std::vector<PresentationAction>& withActions) const override;
    // The process that showed the slide still runs and its source says it plays a show.
    bool isPresenting(const SlideDetailsProtocol& slide) const override;
    std::shared_ptr<const DisplaySetProtocol> screens(SlideSourceId forSlideSourceWithId) const override;

private:
    const std::shared_ptr<const ApplicationWindowCollectionIdentifierProtocol> applicationWindowCollectionIdentifier_;
    const std::shared_ptr<const ApplicationSourceProtocol> source_;
    const std::shared_ptr<const ApplicationRepositoryProtocol> applicationRepository_;
    const RunningApplicationLookup runningApplicationWithProcessIdentifier_;
    const std::shared_ptr<const PresentationHostProtocol> host_;
};

} // namespace velmora
