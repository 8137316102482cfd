#include "framework/display/manager/PollWindowManager.h"

#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/app/VelmoraApp.h"
#include "framework/display/manager/VelmoraKeyCodes.h"
#include "framework/display/web/WebViewControllerProtocol.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/source/PresentationSource.h"
#include "platform/appkit/Event.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace velmora {

std::shared_ptr<PollWindowManager> PollWindowManager::make(
    std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser,
    std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory) {
    return std::shared_ptr<PollWindowManager>(
        new PollWindowManager(std::move(presentationSlideSpecificationsParser), std::move(windowSetFactory)));
}

PollWindowManager::PollWindowManager(std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> parser,
                                     std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory)
    : windowSetFactory_(std::move(windowSetFactory)), presentationSlideSpecificationsParser_(std::move(parser)) {}

void PollWindowManager::update(std::shared_ptr<const SlideDetailsProtocol> withSlide,
                               std::shared_ptr<const PresentationSource> fromPresentationSource) {
    std::shared_ptr<const PresentationSlideSpecificationsProtocol> specifications;
    if (withSlide && fromPresentationSource && presentationSlideSpecificationsParser_)
        specifications =
            presentationSlideSpecificationsParser_->presentationSlideSpecifications(withSlide, *fromPresentationSource);

    std::shared_ptr<const DisplaySetProtocol> screens;
    if (specifications && fromPresentationSource) {
        const auto slide = specifications->slide();
        const auto source = slide ? slide->source() : nullptr;
        if (source) screens = fromPresentationSource->screens(source->identifier());
    }

    if (!screens) {
        if (auto open = currentWindowSet_) {
            debug("closing windows");
            closeOwnSet(*open, true);
        }
        return;
    }

    if (auto open = currentWindowSet_) {
        // The new set takes the focus at once: it does not go back to the show in between.
        closeOwnSet(*open, false);
        // Its windows' will-close handling has dropped it; never keep two sets.
        setCurrentWindowSet(nullptr);
    }
    lastPresentationSlideSpecifications_ = specifications;
    const auto pollSpecifications = specifications->specifications();
    const auto url = pollSpecifications ? pollSpecifications->url() : std::nullopt;
    debug("loading window with " + (url ? url->absoluteString() : std::string()));
    if (!windowSetFactory_) return;
    auto self = shared_from_this();
    // The new set's window takes the input from here on.
    stopForwardingLateInput();
    auto set = windowSetFactory_->windowSet(*specifications, *screens, self, self);
    openSetSpecifications_ = set ? specifications : nullptr;
    setCurrentWindowSet(std::move(set));
}

std::optional<PresentationAction> PollWindowManager::action(const platform::Event& forEvent) {
    switch (forEvent.type()) {
    case platform::EventType::leftMouseDown: return PresentationAction::next;
    case platform::EventType::rightMouseDown: return PresentationAction::previous;
    case platform::EventType::keyDown: break;
    default: return std::nullopt;
    }
    const auto key = forEvent.firstCharacterIgnoringModifiers();
    if (!key) return std::nullopt;
    switch (*key) {
    case VelmoraKeyCodes::RightArrow:
    case VelmoraKeyCodes::PageDown: return PresentationAction::next;
    case VelmoraKeyCodes::LeftArrow:
    case VelmoraKeyCodes::PageUp: return PresentationAction::previous;
    case VelmoraKeyCodes::Escape: return PresentationAction::exit;
    default: return std::nullopt;
    }
}

std::optional<PresentationAction> PollWindowManager::window(WindowProtocol& window,
                                                            const platform::Event& actionForEvent) {
    // A window left over from an earlier set (its close request still pending, or it outlived its
    // set some other way) neither runs the page hooks nor turns input into actions: the events go
    // on to their targets, and the monitor of the open set's window still sees them.
    if (!belongsToOpenSet(&window)) return std::nullopt;
    const auto specifications = lastPresentationSlideSpecifications_;
    if (specifications && offersToExtensions(window, actionForEvent)) {
        const auto poll = specifications->specifications();
        // A taken event is no action; it goes on to the page.
        if (poll && poll->respondsToEvent(actionForEvent, dynamic_cast<const platform::Object*>(&window)))
            return std::nullopt;
    }
    return action(actionForEvent);
}

bool PollWindowManager::offersToExtensions(WindowProtocol& window, const platform::Event& event) const {
    // No extension takes Escape, and the end of the show must not wait for the page.
    if (event.type() == platform::EventType::keyDown && event.firstCharacterIgnoringModifiers() == VelmoraKeyCodes::Escape)
        return false;
    if (const auto* poll = dynamic_cast<const VelmoraWindow*>(&window); poll && poll->isClosing()) return false;
    if (const auto* poll = dynamic_cast<const VelmoraWindowProtocol*>(&window)) {
        const auto controller = poll->webViewController();
        if (controller && !controller->pageHooksAnswer()) return false;
    }
    return true;
}

void PollWindowManager::window(WindowProtocol& window, const platform::Event&, PresentationAction) {
    auto open = currentWindowSet_;
    if (open && belongsToOpenSet(&window)) closeOwnSet(*open, true);
}

void PollWindowManager::windowWillClose(const platform::Notification& notification) {
    auto app = VelmoraApp::shared();
    const auto monitor = app ? app->presentationChangeEventHandler() : nullptr;
    const auto pollWindow = std::dynamic_pointer_cast<VelmoraWindow>(notification.object);
    const auto specifications = lastPresentationSlideSpecifications_;
    bool handedOver = false;
    if (specifications && pollWindow && !pollWindow->presentationActions().empty() && monitor) {
        if (auto source = monitor->presentationSource(specifications->presenterId())) {
            source->activatePresentationWithActions(specifications->slide(), pollWindow->takePresentationActions());
            lastPresentationSlideSpecifications_ = nullptr;
            handedOver = true;
            actionsHandedOver_ = true;
        }
    }
    debug("destroying window");
    const auto closing = dynamic_cast<const WindowProtocol*>(notification.object.get());
    // A window of a set that was already replaced leaves the open set alone.
    if (!closing || !belongsToOpenSet(closing)) return;
    auto open = currentWindowSet_;
    const auto openSpecifications = openSetSpecifications_;
    setCurrentWindowSet(nullptr);
    if (closingOwnSet_) return;
    // Closed some other way (the user, the window server): the rest of the set goes with it, or a
    // poll window would be left taking input for a set that no longer exists, or a notes window
    // would stay over the presenter view for good. Then the show gets the focus back, or this
    // application would stay in front with no window and every later key would be lost.
    actionsHandedOver_ = handedOver;
    closingOwnSet_ = true;
    closeOthers(*open, closing);
    closingOwnSet_ = false;
    if (!actionsHandedOver_) giveFocusBack(openSpecifications);
    forwardLateInput(openSpecifications);
}

void PollWindowManager::closeOwnSet(const WindowSetProtocol& set, bool giveFocusBackAfterwards) {
    const auto specifications = openSetSpecifications_;
    const bool outer = closingOwnSet_;
    closingOwnSet_ = true;
    actionsHandedOver_ = false;
    set.closeAll();
    closingOwnSet_ = outer;
    if (!giveFocusBackAfterwards) return;
    if (!actionsHandedOver_) giveFocusBack(specifications);
    forwardLateInput(specifications);
}

void PollWindowManager::giveFocusBack(
    const std::shared_ptr<const PresentationSlideSpecificationsProtocol>& specifications) const {
    if (!specifications) return;
    auto app = VelmoraApp::shared();
    const auto monitor = app ? app->presentationChangeEventHandler() : nullptr;
    const auto source = monitor ? monitor->presentationSource(specifications->presenterId()) : nullptr;
    if (source) source->activatePresentationWithActions(specifications->slide(), {});
}

void PollWindowManager::closeOthers(const WindowSetProtocol& set, const WindowProtocol* closing) {
    // Copies: each close runs this delegate again.
    const std::shared_ptr<WindowProtocol> poll = set.velmoraWindow();
    const std::shared_ptr<WindowProtocol> presenter = set.presenterWindow();
    for (const auto& window : {poll, presenter})
        if (window && window.get() != closing) window->close();
}

void PollWindowManager::forwardLateInput(std::shared_ptr<const PresentationSlideSpecificationsProtocol> specifications) {
    stopForwardingLateInput();
    if (!specifications) return;
    lateInputSpecifications_ = std::move(specifications);
    // Weak: the monitor must not keep the manager alive.
    std::weak_ptr<PollWindowManager> weak = shared_from_this();
    lateInputMonitor_ = platform::Event::addLocalMonitor(
        platform::Event::leftMouseDownMask | platform::Event::rightMouseDownMask | platform::Event::keyDownMask,
        [weak](const std::shared_ptr<platform::Event>& event) {
            auto self = weak.lock();
            return self ? self->lateInputDetected(event) : event;
        });
    const auto generation = ++lateInputGeneration_;
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + lateInputSeconds, [weak, generation] {
        auto self = weak.lock();
        if (self && self->lateInputGeneration_ == generation) self->stopForwardingLateInput();
    });
}

void PollWindowManager::stopForwardingLateInput() {
    ++lateInputGeneration_;
    lateInputSpecifications_ = nullptr;
    if (!lateInputMonitor_) return;
    platform::Event::removeMonitor(lateInputMonitor_);
    lateInputMonitor_.reset();
}

std::shared_ptr<platform::Event> PollWindowManager::lateInputDetected(const std::shared_ptr<platform::Event>& event) const {
    // A set that is open takes its input itself.
    if (!event || currentWindowSet_ || !lateInputSpecifications_) return event;
    const auto late = action(*event);
    if (!late) return event;
    auto app = VelmoraApp::shared();
    const auto monitor = app ? app->presentationChangeEventHandler() : nullptr;
    const auto source = monitor ? monitor->presentationSource(lateInputSpecifications_->presenterId()) : nullptr;
    if (!source) return event;
    debug("forwarding late input");
    source->activatePresentationWithActions(lateInputSpecifications_->slide(), {*late});
    return nullptr;
}

void PollWindowManager::setCurrentWindowSet(std::shared_ptr<WindowSetProtocol> set) {
    windowSetOpen_.store(set != nullptr, std::memory_order_release);
    if (!set) openSetSpecifications_ = nullptr;
    currentWindowSet_ = std::move(set);
}

bool PollWindowManager::belongsToOpenSet(const WindowProtocol* window) const {
    const auto& open = currentWindowSet_;
    if (!open || !window) return false;
    const WindowProtocol* poll = open->velmoraWindow().get();
    const WindowProtocol* presenter = open->presenterWindow().get();
    return window == poll || (presenter && window == presenter);
}

void PollWindowManager::debug(const std::string& message) const {
    auto app = VelmoraApp::shared();
    if (!app) return;
    if (auto logger = app->logger()) logger->log(LogLevel::debug, *this, message);
}

} // namespace velmora
