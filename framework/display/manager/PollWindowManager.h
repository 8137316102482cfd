#pragma once
// Decides for each reported slide whether poll windows are shown, and turns input in the poll
// window into a command for the presentation application. Owns the open window set until the
// will-close handling of its windows drops it; is the window delegate of every window it opens
// and the poll window's presentation-action delegate (both held weakly by the windows).
// Main thread only, except isWindowSetOpen().
#include "framework/display/manager/PollWindowManagerProtocol.h"
#include "framework/display/manager/VelmoraWindowPresentationActionDelegate.h"
#include "framework/display/windowset/WindowSetFactoryProtocol.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsParserProtocol.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/WindowDelegate.h"
#include "platform/foundation/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

class PollWindowManager final : public platform::Object,
                                public platform::WindowDelegate,
                                public PollWindowManagerProtocol,
                                public VelmoraWindowPresentationActionDelegate,
                                public std::enable_shared_from_this<PollWindowManager> {
public:
    ~PollWindowManager() override { stopForwardingLateInput(); }

    static std::shared_ptr<PollWindowManager> make(
        std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser,
        std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory);

    const std::shared_ptr<const WindowSetFactoryProtocol>& windowSetFactory() const { return windowSetFactory_; }
    const std::shared_ptr<const PresentationSlideSpecificationsParserProtocol>& presentationSlideSpecificationsParser() const {
        return presentationSlideSpecificationsParser_;
    }
    const std::shared_ptr<const PresentationSlideSpecificationsProtocol>& lastPresentationSlideSpecifications() const {
        return lastPresentationSlideSpecifications_;
    }

    // The meaning of an event by itself, before any extension: next, previous, exit or nothing.
    static std::optional<PresentationAction> action(const platform::Event& forEvent);

    // PollWindowManagerProtocol
    void update(std::shared_ptr<const SlideDetailsProtocol> withSlide,
                std::shared_ptr<const PresentationSource> fromPresentationSource) override;
    std::shared_ptr<WindowSetProtocol> currentWindowSet() const override { return currentWindowSet_; }
    bool isWindowSetOpen() const override { return windowSetOpen_.load(std::memory_order_acquire); }

    // VelmoraWindowPresentationActionDelegate
    // No action for a window outside the open set: only the open set's poll window takes input.
    // The page's extensions are left out (the event is mapped as on a page without hooks) for
    // Escape, while the poll page is not shown or its hooks do not answer in time, and once the
    // window has chosen an action and is closing: none of these may hold up or swallow input.
    std::optional<PresentationAction> window(WindowProtocol& window, const platform::Event& actionForEvent) override;
    // Closes the open set, and only when the requesting window belongs to it: a request that
    // outlived its set closes nothing.
    void window(WindowProtocol& window, const platform::Event& requestsToCloseByEvent,
                PresentationAction withAction) override;

    // WindowDelegate: hands the poll window's actions, in order, to the presentation source, and
    // drops the open set when the closing window belongs to it; a window of the open set that
    // closes by other means than this manager's own close takes the rest of its set with it.
    // Whenever a set closes without a new one taking its place, the presentation application
    // gets the focus back (with the commands, or on its own), so the next key drives the show.
    void windowWillClose(const platform::Notification& notification) override;

private:
    PollWindowManager(std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> parser,
                      std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory);

    void setCurrentWindowSet(std::shared_ptr<WindowSetProtocol> set);
    bool belongsToOpenSet(const WindowProtocol* window) const;
    // closeAll() of a set this manager closes itself (a slide change, an action); the focus goes
    // back to the show unless a new set replaces this one.
    void closeOwnSet(const WindowSetProtocol& set, bool giveFocusBack);
    bool offersToExtensions(WindowProtocol& window, const platform::Event& event) const;
    // Brings the presentation application of a closed set to the front, without a command.
    void giveFocusBack(const std::shared_ptr<const PresentationSlideSpecificationsProtocol>& specifications) const;
    // Input already on its way to this application when its set closed was meant for the show:
    // for a short while after the close, keys and clicks that arrive here while no set is open
    // are handed to the closed set's presentation application, each after the ones before it.
    void forwardLateInput(std::shared_ptr<const PresentationSlideSpecificationsProtocol> specifications);
    void stopForwardingLateInput();
    std::shared_ptr<platform::Event> lateInputDetected(const std::shared_ptr<platform::Event>& event) const;
    void closeOthers(const WindowSetProtocol& set, const WindowProtocol* closing);
    void debug(const std::string& message) const;

    const std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory_;
    const std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser_;
    std::shared_ptr<const PresentationSlideSpecificationsProtocol> lastPresentationSlideSpecifications_;
    std::shared_ptr<WindowSetProtocol> currentWindowSet_;
    // The specifications the open set was opened for (kept after an action empties the last ones).
    std::shared_ptr<const PresentationSlideSpecificationsProtocol> openSetSpecifications_;
    std::atomic<bool> windowSetOpen_{false};
    bool closingOwnSet_ = false;
    // Set when a close handed actions over, which brings the application to the front itself.
    bool actionsHandedOver_ = false;
    std::shared_ptr<const PresentationSlideSpecificationsProtocol> lateInputSpecifications_;
    std::shared_ptr<platform::EventMonitorToken> lateInputMonitor_;
    std::uint64_t lateInputGeneration_ = 0;

public:
    // How long after a close input that still reaches this application goes on to the show.
    static constexpr double lateInputSeconds = 1.0;
};

} // namespace velmora
