/*
 * Adapts an ApplicationSourceProtocol to PresentationSource. currentSlide asks the application
 * repository for the active instance under the source's identifier and reads its slide.
 * activatePresentationWithActions and isPresenting instead find the process named in a slide's
 * source identifier through the running-application lookup, and screens asks the window collection
 * identifier for that source's windows. Commands run later on the main queue; the host's
 * presentation-change monitor is paused before the activation and resumed after the last command.
 */
#include "framework/presentation/source/ApplicationPresentationSource.h"

#include "framework/display/window/ApplicationWindowCollectionIdentifier.h"
#include "framework/presentation/host/PresentationHost.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/settings/TimingSettings.h"
#include "framework/presentation/source/ApplicationRepository.h"
#include "framework/presentation/source/RunningActiveApplication.h"
#include "platform/dispatch/DispatchQueue.h"

namespace velmora {

namespace {

// Returns the monitor of the host that PresentationHost::resolve gives for the injected one; null
// when it gives none, in which case pausing and resuming are both skipped.
std::shared_ptr<PresentationChangeEventHandlerProtocol> monitorOf(
    const std::shared_ptr<const PresentationHostProtocol>& injected) {
    auto host = PresentationHost::resolve(injected);
    return host ? host->presentationChangeEventHandler() : nullptr;
}

} // namespace

// Every null or empty argument except source is replaced by its default here; source is stored as
// given.
ApplicationPresentationSource::ApplicationPresentationSource(
    std::shared_ptr<const ApplicationSourceProtocol> source,
    std::shared_ptr<const ApplicationRepositoryProtocol> applicationRepository,
    std::shared_ptr<const ApplicationWindowCollectionIdentifierProtocol> applicationWindowCollectionIdentifier,
    RunningApplicationLookup runningApplicationWithProcessIdentifier, std::shared_ptr<const PresentationHostProtocol> host)
    : applicationWindowCollectionIdentifier_(applicationWindowCollectionIdentifier
                                                 ? std::move(applicationWindowCollectionIdentifier)
                                                 : std::make_shared<ApplicationWindowCollectionIdentifier>()),
      source_(std::move(source)),
      applicationRepository_(applicationRepository ? std::move(applicationRepository)
                                                   : std::make_shared<ApplicationRepository>()),
      runningApplicationWithProcessIdentifier_(runningApplicationWithProcessIdentifier
                                                   ? std::move(runningApplicationWithProcessIdentifier)
                                                   : RunningApplicationLookup(&RunningActiveApplication::withProcessIdentifier)),
      host_(std::move(host)) {}

double ApplicationPresentationSource::postActivateDelay() { return TimingSettings::postActivateDelay(); }

std::shared_ptr<const SlideDetailsProtocol> ApplicationPresentationSource::currentSlide() const {
    // Only the instance the repository reports active for this source's identifier is read; if
    // there is none, no slide is returned.
    auto application = applicationRepository_->activeApplication(presentationSourceId());
    if (!application) return nullptr;
    return source_->slide(*application);
}

void ApplicationPresentationSource::activatePresentation(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                                                         PresentationAction withAction) const {
    activatePresentationWithActions(std::move(fromSlide), {withAction});
}

void ApplicationPresentationSource::activatePresentationWithActions(
    std::shared_ptr<const SlideDetailsProtocol> fromSlide, const std::vector<PresentationAction>& withActions) const {
    const auto slideSource = fromSlide ? fromSlide->source() : nullptr;
    // A missing slide, or a slide without a source, has no process to send commands to.
    if (!slideSource) return;
    auto application = runningApplicationWithProcessIdentifier_(slideSource->identifier().processIdentifier);
    // When no application runs under that process identifier, nothing happens.
    if (!application) return;

    // Only the focus goes back: nothing to wait for, so the monitor is not paused.
    if (withActions.empty()) {
        application->activate();
        return;
    }

    // The monitor is paused before the activation and resumed only inside the scheduled work,
    // after the last command.
    if (auto monitor = monitorOf(host_)) monitor->pause();
    application->activate();
    // Read once per call, so a changed setting takes effect at the next activation.
    const double delay = postActivateDelay();

    // The work keeps the wrapped source and the application until it has run; the commands go
    // to the process that showed the slide, whichever instance is active by then, one after the
    // other in the order the presenter gave them.
    platform::DispatchQueue::main()->asyncAfter(
        platform::DispatchTime::now() + delay, [source = source_, application, host = host_, withActions] {
            // Example: the actions next, next, exit advance twice and then end the show, all
            // within one scheduled block.
            for (const auto action : withActions) {
                switch (action) {
                case PresentationAction::next: source->showNextSlide(*application); break;
                case PresentationAction::previous: source->showPreviousSlide(*application); break;
                case PresentationAction::exit: source->endSlideShow(*application); break;
                }
            }
            // The monitor is looked up again from the captured host rather than kept from the
            // pause.
            if (auto monitor = monitorOf(host)) monitor->resume();
        });
}

bool ApplicationPresentationSource::isPresenting(const SlideDetailsProtocol& slide) const {
    const auto slideSource = slide.source();
    if (!slideSource) return false;
    auto application = runningApplicationWithProcessIdentifier_(slideSource->identifier().processIdentifier);
    // Also false when the process that showed the slide no longer runs.
    return application && source_->isPlayingSlideShow(*application);
}

std::shared_ptr<const DisplaySetProtocol> ApplicationPresentationSource::screens(SlideSourceId forSlideSourceWithId) const {
    const auto windows = applicationWindowCollectionIdentifier_->applicationWindows(forSlideSourceWithId);
    // The source's classification decides which windows count as the presentation view; a new
    // DisplaySet is built on each call.
    return std::make_shared<DisplaySet>(source_->classifyWindows(windows));
}

} // namespace velmora
