#include "platform/desktop/Scenario.h"

#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {
namespace {

// One process's actions in the order they run, and the moment their times count from.
struct Timeline {
    std::shared_ptr<Desktop> desktop;
    std::vector<ScenarioAction> actions;
    DispatchTime start;
};

// Queues one action; once it has run, the next. A late action is therefore queued behind the work
// its predecessor started on the main queue (choosing a menu item opens its window before the next
// action types into it), as a user acts on what the screen shows rather than on a stopwatch.
void queueAction(const std::shared_ptr<const Timeline>& timeline, std::size_t index);

// A waiting action holds the timeline until its condition holds: checked now and after each
// window change (on the main queue), never on a clock.
void continueWhen(const std::shared_ptr<const Timeline>& timeline, std::size_t index,
                  const std::shared_ptr<bool>& settled = std::make_shared<bool>(false)) {
    const auto& action = timeline->actions[index];
    if (*settled) return;
    if (action.until) {
        // Registered before the check, so a change made meanwhile on another thread is not
        // missed; taken back once the wait is over (it holds the timeline, which holds the desktop).
        auto& server = timeline->desktop->windowServer();
        const auto waiter = server.afterNextChange([timeline, index, settled] {
            DispatchQueue::main()->async([timeline, index, settled] { continueWhen(timeline, index, settled); });
        });
        if (!action.until(*timeline->desktop)) return;
        server.cancelAfterNextChange(waiter);
    }
    *settled = true;
    queueAction(timeline, index + 1);
}

void queueAction(const std::shared_ptr<const Timeline>& timeline, std::size_t index) {
    if (index >= timeline->actions.size()) return;
    DispatchQueue::main()->asyncAfter(timeline->start + timeline->actions[index].time, [timeline, index] {
        const auto& action = timeline->actions[index];
        Trace::shared().emit("scenario", action.description);
        action.perform(*timeline->desktop);
        continueWhen(timeline, index);
    });
}

} // namespace

void Scenario::play(ScenarioProcess process) const {
    auto timeline = std::make_shared<Timeline>();
    timeline->desktop = desktop_;
    for (const auto& action : actions_)
        if (action.process == process) timeline->actions.push_back(action);
    // Time order; actions at the same time keep the file's order.
    std::stable_sort(timeline->actions.begin(), timeline->actions.end(),
                     [](const ScenarioAction& a, const ScenarioAction& b) { return a.time < b.time; });
    timeline->start = DispatchTime::now();
    queueAction(timeline, 0);
}

} // namespace platform
