#include "framework/presentation/monitor/PresentationChangeEventHandler.h"

#include "framework/core/notifications/VelmoraNotificationNames.h"
#include "framework/presentation/host/PresentationHost.h"
#include "framework/presentation/model/VelmoraKeys.h"
#include "framework/presentation/settings/TimingSettings.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"

#include <utility>

namespace velmora {

namespace {

// Ends the tick however it ends.
template <class End>
class TickScope {
public:
    explicit TickScope(End end) : end_(std::move(end)) {}
    ~TickScope() { end_(); }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

private:
    End end_;
};

std::string timerQueueLabel() {
    auto bundle = platform::Bundle::main();
    auto identifier = bundle ? bundle->identifier() : std::nullopt;
    // The label only names the queue; a bundle without identifier still gets a readable one.
    return identifier.value_or("velmora") + ".timer";
}

template <class T>
std::shared_ptr<platform::Object> asObject(const std::shared_ptr<const T>& value) {
    return std::const_pointer_cast<T>(value);
}

} // namespace

std::shared_ptr<PresentationChangeEventHandler> PresentationChangeEventHandler::make(
    PresentationSources presentationSources, std::shared_ptr<const PresentationHostProtocol> host) {
    return std::shared_ptr<PresentationChangeEventHandler>(
        new PresentationChangeEventHandler(std::move(presentationSources), std::move(host)));
}

PresentationChangeEventHandler::PresentationChangeEventHandler(PresentationSources presentationSources,
                                                               std::shared_ptr<const PresentationHostProtocol> host)
    : presentationSources_(std::move(presentationSources)), host_(std::move(host)) {}

double PresentationChangeEventHandler::timerInterval() { return TimingSettings::timerInterval(); }

bool PresentationChangeEventHandler::isActive() const { return timer_ && !timer_->isCancelled(); }

void PresentationChangeEventHandler::begin() {
    if (timer_) timer_->cancel();

    const std::uint64_t generation = ++lastGeneration_;
    activeGeneration_.store(generation, std::memory_order_release);

    auto queue = platform::DispatchQueue::makeSerial(timerQueueLabel());
    auto timer = platform::DispatchSourceTimer::make(queue);
    const TimerTicket ticket{generation, timer, timerInterval()};
    // The handler holds the monitor; stop() and quit() break the cycle by dropping the timer.
    timer->setEventHandler([self = shared_from_this(), ticket] { self->onTimer(ticket); });
    timer->schedule(platform::DispatchTime::now(), ticket.interval, 0);
    timer->resume();
    timer_ = std::move(timer);

    platform::NotificationCenter::defaultCenter().post(VelmoraNotificationNames::PresentationHelperActiveHasChanged(),
                                                       shared_from_this());
}

void PresentationChangeEventHandler::stop() { stop(false); }

void PresentationChangeEventHandler::quit() { stop(true); }

void PresentationChangeEventHandler::stop(bool isQuiting) {
    activeGeneration_.store(0, std::memory_order_release);
    if (timer_) timer_->cancel();
    timer_.reset();
    platform::NotificationCenter::defaultCenter().post(VelmoraNotificationNames::PresentationHelperActiveHasChanged(),
                                                       shared_from_this(), platform::Dictionary{{"isQuiting", isQuiting}});
}

void PresentationChangeEventHandler::pause() { isPaused_.store(true); }

void PresentationChangeEventHandler::resume() { isPaused_.store(false); }

std::shared_ptr<const PresentationSource> PresentationChangeEventHandler::presentationSource(
    const std::string& withPresentationSourceId) const {
    for (const auto& source : presentationSources_) {
        if (source && source->metadata().identifier == withPresentationSourceId) return source;
    }
    return nullptr;
}

void PresentationChangeEventHandler::onTimer(const TimerTicket& ticket) {
    // A delivery of a cancelled or replaced timer that was already on its way starts nothing.
    if (activeGeneration_.load(std::memory_order_acquire) != ticket.generation) return;
    {
        std::lock_guard lock(tickMutex_);
        if (tickRunning_) {
            // The first tick of a new timer may arrive while the replaced timer's last tick still
            // waits in its report: it must not run alongside, and it must not wait a whole
            // interval either. The running tick restarts this timer as it ends.
            heldBack_ = ticket;
            return;
        }
        tickRunning_ = true;
    }
    TickScope scope([this] { endTick(); });
    if (isPaused_.load()) return;
    tick(PresentationHost::resolve(host_));
}

void PresentationChangeEventHandler::endTick() {
    std::optional<TimerTicket> heldBack;
    {
        std::lock_guard lock(tickMutex_);
        tickRunning_ = false;
        heldBack.swap(heldBack_);
    }
    if (!heldBack || activeGeneration_.load(std::memory_order_acquire) != heldBack->generation) return;
    // A new schedule whose first deadline is now: the timer's next tick comes at once on its own
    // queue, and the ones after it an interval apart. A timer cancelled meanwhile ignores this.
    if (auto timer = heldBack->timer.lock()) timer->schedule(platform::DispatchTime::now(), heldBack->interval, 0);
}

void PresentationChangeEventHandler::tick(const std::shared_ptr<const PresentationHostProtocol>& host) {
    if (host) {
        if (auto logger = host->logger()) logger->log(LogLevel::debug, *this, "updating slide info");
    }

    for (const auto& source : presentationSources_) {
        if (!source) continue;
        const std::string& presenterId = source->metadata().identifier;
        if (auto slide = source->currentSlide()) {
            announceSlideSource(slide);
            if (lastPresentationSlide_ && lastPresentationSlide_->presenterId == presenterId &&
                lastPresentationSlide_->slide->number() == slide->number()) {
                continue;
            }
            callHelper(slide, source);
            lastPresentationSlide_ = TrackedSlide{presenterId, std::move(slide)};
            return;
        }
        if (lastPresentationSlide_ && lastPresentationSlide_->presenterId == presenterId) {
            // While a poll window is up this application is the active one, so the presentation
            // application shows no slide: keep tracking it, as long as it still plays its show.
            // Once it has quit or its show has ended, the change is reported so the windows close.
            if (isPollWindowSetOpen(host) && source->isPresenting(*lastPresentationSlide_->slide)) continue;
            callHelper(nullptr, source);
            lastPresentationSlide_.reset();
            return;
        }
    }

    if (!lastPresentationSlide_ && isPollWindowSetOpen(host)) callHelper(nullptr, nullptr);
}

void PresentationChangeEventHandler::announceSlideSource(const std::shared_ptr<const SlideDetailsProtocol>& slide) const {
    const auto source = slide->source();
    const auto details = source ? source->details() : nullptr;
    if (!details) return;
    platform::Dictionary userInfo{
        {VelmoraKeys::slideSourceDetails, asObject(details)},
        {VelmoraKeys::presentationDetails, asObject(slide->presentationDetails())},
        {VelmoraKeys::slideDetails, asObject(slide)},
    };
    platform::NotificationCenter::defaultCenter().post(VelmoraNotificationNames::SlideSourceDetected(), nullptr,
                                                       std::move(userInfo));
}

void PresentationChangeEventHandler::callHelper(std::shared_ptr<const SlideDetailsProtocol> atSlide,
                                                std::shared_ptr<const PresentationSource> withPresentationSource) {
    // sync onto the main queue from the monitor's queue: the tick waits, the main thread never
    // does. The delegate reference is read on the main thread, where it is written.
    platform::DispatchQueue::main()->sync([this, &atSlide, &withPresentationSource] {
        if (auto delegate = delegate_.lock()) delegate->handler(*this, atSlide, withPresentationSource);
    });
}

bool PresentationChangeEventHandler::isPollWindowSetOpen(const std::shared_ptr<const PresentationHostProtocol>& host) {
    return host && host->isPollWindowSetOpen();
}

} // namespace velmora
