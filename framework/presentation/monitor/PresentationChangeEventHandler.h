#pragma once
// The slide-change monitor. While active, a repeating timer on a private serial queue ticks every
// "timerInterval" seconds; each tick that is not paused asks the sources in order for their slide
// and reports at most one change to the delegate, synchronously on the main queue. While a poll
// window set is open the tracked slide's application is not the active one; its slide is kept
// tracked until that application quits or ends its show.
//
// Threads: the public operations run on the main thread; ticks run on the timer's queue, one at
// a time, also across a timer that begin() replaced: a tick of the new timer that arrives while
// the old timer's last tick still runs (typically waiting in its report) is held back, and when
// that tick ends it restarts the new timer's schedule from that moment, so the new timer's first
// tick follows at once instead of one interval later. A report blocks the tick until the main
// thread has run the delegate; the main thread never waits for a tick. The pause flag is atomic,
// and whether a poll window set is open comes from the host's atomically published flag.
#include "framework/presentation/host/PresentationHostProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class DispatchSourceTimer;
}

namespace velmora {

class PresentationChangeEventHandler final : public PresentationChangeEventHandlerProtocol,
                                             public std::enable_shared_from_this<PresentationChangeEventHandler> {
public:
    // Without a host the monitor reaches the registered one at every tick.
    static std::shared_ptr<PresentationChangeEventHandler> make(
        PresentationSources presentationSources, std::shared_ptr<const PresentationHostProtocol> host = nullptr);

    const PresentationSources& presentationSources() const { return presentationSources_; }
    bool isPaused() const { return isPaused_.load(); }
    // The "timerInterval" setting as the next begin() will use it.
    static double timerInterval();

    std::shared_ptr<PresentationChangeEventHandlerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    bool isActive() const override;
    void begin() override;
    void stop() override;
    void quit() override;
    void pause() override;
    void resume() override;
    std::shared_ptr<const PresentationSource> presentationSource(
        const std::string& withPresentationSourceId) const override;

private:
    struct TrackedSlide {
        std::string presenterId;
        std::shared_ptr<const SlideDetailsProtocol> slide;
    };

    PresentationChangeEventHandler(PresentationSources presentationSources,
                                   std::shared_ptr<const PresentationHostProtocol> host);

    // What a tick needs to know about the timer that delivered it.
    struct TimerTicket {
        std::uint64_t generation = 0;
        std::weak_ptr<platform::DispatchSourceTimer> timer;
        double interval = 0;
    };

    void stop(bool isQuiting);
    void onTimer(const TimerTicket& ticket);
    // Ends the running tick; restarts the schedule of a timer whose tick was held back meanwhile.
    void endTick();
    void tick(const std::shared_ptr<const PresentationHostProtocol>& host);
    void announceSlideSource(const std::shared_ptr<const SlideDetailsProtocol>& slide) const;
    // Runs the delegate on the main queue and returns once it has run (or was dropped).
    void callHelper(std::shared_ptr<const SlideDetailsProtocol> atSlide,
                    std::shared_ptr<const PresentationSource> withPresentationSource);
    static bool isPollWindowSetOpen(const std::shared_ptr<const PresentationHostProtocol>& host);

    const PresentationSources presentationSources_;
    const std::shared_ptr<const PresentationHostProtocol> host_;

    // Ticks only; consecutive ticks are ordered through tickMutex_.
    std::optional<TrackedSlide> lastPresentationSlide_;
    // Main thread only.
    std::shared_ptr<platform::DispatchSourceTimer> timer_;
    std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate_;
    std::uint64_t lastGeneration_ = 0;

    std::atomic<bool> isPaused_{false};
    // The timer whose ticks may start; 0 while stopped. Written on the main thread.
    std::atomic<std::uint64_t> activeGeneration_{0};
    // Held only for a moment at the start and end of a tick, never while calling out.
    std::mutex tickMutex_;
    bool tickRunning_ = false;
    // The timer whose tick arrived while another tick ran.
    std::optional<TimerTicket> heldBack_;
};

} // namespace velmora
