/*
 * Wires the shared application to the desktop and drives its lifecycle. connect() installs desktop
 * handlers that only post work onto the main queue, and termination signals once. Quitting passes
 * through terminate(), the delegate's answer, an optional deferred reply, then
 * finishTermination(), which ends in the exit hook or exitProcess(). windowDidShow() and
 * windowDidHide() keep a weak list of shown windows, a strong list of visible ones and the key
 * window; deliverInput() uses these to pick an event's target.
 */
#include "platform/appkit/Application.h"

#include "platform/appkit/ApplicationDelegate.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/TerminationSignals.h"
#include "platform/appkit/Window.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/LoaderQueues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace platform {

namespace {

// Input for this process, turned into an Event on the main queue.
void deliverInput(const InputEvent& input) {
    auto application = Application::shared();
    std::shared_ptr<Window> target;
    // A nonzero window number picks the shown window with that number (the last match if several);
    // otherwise only key input gets a target, the key window.
    if (input.windowNumber != 0) {
        for (const auto& window : application->windows())
            if (window->windowNumber() == input.windowNumber) target = window;
    } else if (input.isKey()) {
        target = application->keyWindow();
    }
    // The event is sent even when no target was found.
    application->sendEvent(Event::fromInputEvent(input, target));
}

const char* policyName(ApplicationActivationPolicy policy) {
    switch (policy) {
    case ApplicationActivationPolicy::regular: return "regular";
    case ApplicationActivationPolicy::accessory: return "accessory";
    case ApplicationActivationPolicy::prohibited: return "prohibited";
    }
    // Reached only for a value outside the three named members, such as a cast integer.
    return "unknown";
}

} // namespace

Application::Application() {
    // Only an LSUIElement that reads as true switches to accessory; a missing or non-boolean key
    // keeps regular.
    if (auto bundle = Bundle::main())
        if (bundle->objectForInfoDictionaryKey("LSUIElement").boolValue().value_or(false))
            policy_ = ApplicationActivationPolicy::accessory;
}

std::shared_ptr<Application> Application::shared() {
    // Heap-allocated and never deleted, so the object outlives static destructors at exit; a
    // function-local static is initialised once even under concurrent first calls.
    static auto* application = new std::shared_ptr<Application>(new Application);
    return *application;
}

int Application::run() {
    connect();
    // shared_from_this() works because shared() owns the object through a shared_ptr.
    auto self = shared_from_this();
    DispatchQueue::main()->async([self] { NotificationCenter::defaultCenter().post(didFinishLaunchingNotification, self); });
    // Drains what is queued, including the launch notification, and returns; the caller keeps
    // pumping.
    if (dispatch::isManualBackend()) {
        dispatch::runUntilIdle();
        return 0;
    }
    dispatch::runMainLoop();
    return 0;
}

void Application::connect() {
    auto desktop = Desktop::current();
    // The process is named only when the desktop has no name yet; a bundle without CFBundleName
    // leaves it unset.
    if (desktop->ownApplicationName().empty())
        if (auto bundle = Bundle::main())
            if (auto name = bundle->objectForInfoDictionaryKey("CFBundleName").stringValue())
                desktop->setOwnApplicationName(*name);
    // Each handler only posts to the main queue; the input is captured by value so it outlives the
    // callback.
    desktop->setOwnInputHandler([](const InputEvent& input) {
        DispatchQueue::main()->async([input] { deliverInput(input); });
    });
    desktop->setQuitHandler([] {
        DispatchQueue::main()->async([] { Application::shared()->terminate(nullptr); });
    });
    desktop->setOwnWindowCloseHandler([](std::uint32_t number) {
        DispatchQueue::main()->async([number] {
            for (const auto& window : Application::shared()->windows()) {
                // Hidden windows with the number are skipped; every visible match is closed.
                if (window->windowNumber() != number || !window->isVisible()) continue;
                // The title bar's button when there is one, as a person would close it.
                if (auto button = window->standardWindowButton(WindowButton::closeButton))
                    button->performClick(button);
                else
                    window->close();
            }
        });
    });
    // The desktop handlers above are replaced on every call, but signals are installed only on the
    // first.
    if (connected_) return;
    connected_ = true;
    installTerminationSignals([](int) {
        DispatchQueue::main()->async([] { Application::shared()->terminate(nullptr); });
    });
}

void Application::setStuckQuitHook(std::function<void()> hook) {
    setTerminationEndingHook(std::move(hook));
}

void Application::terminate(const std::shared_ptr<Object>&) {
    // Ignored while already terminating or while a deferred reply is outstanding, so a signal plus
    // a desktop quit do not ask the delegate twice.
    if (terminating_ || awaitingReply_) return;
    // With no delegate, or one already destroyed, termination goes straight on.
    if (auto delegate = delegate_.lock()) {
        switch (delegate->applicationShouldTerminate(shared_from_this())) {
        case ApplicationTerminateReply::terminateCancel: return;
        // Until the reply arrives, further terminate() calls return at once.
        case ApplicationTerminateReply::terminateLater: awaitingReply_ = true; return;
        case ApplicationTerminateReply::terminateNow: break;
        }
    }
    finishTermination();
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
    // A reply with nothing pending is ignored; false clears the pending state, so a later
    // terminate() asks the delegate again.
    if (!awaitingReply_) return;
    awaitingReply_ = false;
    if (shouldTerminate) finishTermination();
}

void Application::finishTermination() {
    // Set first, so a terminate() from a will-terminate observer returns at once.
    terminating_ = true;
    NotificationCenter::defaultCenter().post(willTerminateNotification, shared_from_this());
    UserDefaults::standard()->synchronize();
    Trace::shared().emit("app", "terminated");
    std::cout.flush();
    std::clog.flush();
    std::fflush(nullptr);
    if (exitHook_) {
        // Copied before the call, so the hook stays alive even if it replaces itself through
        // setExitHook(); terminating_ stays true afterwards.
        auto hook = exitHook_;
        hook(0);
        // Under the manual backend there is no loop to stop; tests pump themselves.
        if (!dispatch::isManualBackend()) dispatch::stopMainLoop();
        return;
    }
    exitProcess(0);
}

void Application::exitProcess(int status) {
    // exit() destroys values that blocks on other queues may still read (a tick of the monitor
    // in flight). Stop every queue first and let the blocks already running finish; only then
    // may exit() run destructors. A block that does not finish in time keeps running, so the
    // process then ends without destroying anything (everything is flushed by now). Loads that
    // hang (a name never answered, a server that never replies) are cancelled first.
    LoaderQueues::quit();
    dispatch::shutdown();
    const bool workersEnded = dispatch::waitForWorkers(workerGraceSeconds);
    std::fflush(nullptr);
    // Example: a block still running 2.0 s after shutdown takes the _Exit path, which skips atexit
    // handlers and static destructors but keeps the status.
    if (!workersEnded) {
        std::fprintf(stderr, "Application: blocks still running %g s after the quit; ending without clean-up\n",
                     workerGraceSeconds);
        std::_Exit(status);
    }
    std::exit(status);
}

bool Application::setActivationPolicy(ApplicationActivationPolicy policy) {
    // Setting the current policy again traces nothing.
    if (policy == policy_) return true;
    // Only a change to or from regular mentions the Dock: regular to accessory traces "activation
    // policy accessory (Dock icon hidden)", accessory to prohibited adds nothing.
    const bool dockIconBefore = policy_ == ApplicationActivationPolicy::regular;
    policy_ = policy;
    const bool dockIconAfter = policy_ == ApplicationActivationPolicy::regular;
    std::string text = std::string("activation policy ") + policyName(policy);
    if (dockIconBefore != dockIconAfter) text += dockIconAfter ? " (Dock icon shown)" : " (Dock icon hidden)";
    Trace::shared().emit("app", text);
    return true;
}

// The flag is ignored; the desktop activates this process by its own identifier.
void Application::activate(bool) {
    auto desktop = Desktop::current();
    desktop->activate(desktop->ownProcessIdentifier());
}

bool Application::isActive() const {
    auto desktop = Desktop::current();
    return desktop->isActive(desktop->ownProcessIdentifier());
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> result;
    // Destroyed windows are skipped here but pruned only in windowDidShow().
    for (const auto& weak : windows_)
        if (auto window = weak.lock()) result.push_back(window);
    return result;
}

void Application::sendEvent(const std::shared_ptr<Event>& event) {
    // A monitor may hand back another event or null; null swallows it, otherwise the returned
    // event goes to its window.
    auto passed = Event::runLocalMonitors(event);
    if (!passed) return;
    if (auto window = passed->window()) window->sendEvent(passed);
}

void Application::windowDidShow(const std::shared_ptr<Window>& window, bool makeKey) {
    // Pruning first keeps the known check and windows_ to live windows only.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const auto& weak) { return weak.expired(); }),
                   windows_.end());
    // A window shown again keeps its first-shown position; visibleWindows_ gains it again only
    // after it was hidden.
    const bool known = std::any_of(windows_.begin(), windows_.end(), [&](const auto& weak) { return weak.lock() == window; });
    if (!known) windows_.push_back(window);
    if (std::find(visibleWindows_.begin(), visibleWindows_.end(), window) == visibleWindows_.end())
        visibleWindows_.push_back(window);
    // With makeKey false the current key window stays as it was.
    if (makeKey) keyWindow_ = window;
}

void Application::windowDidHide(const std::shared_ptr<Window>& window) {
    // Dropping this strong reference may destroy the window if nothing else holds it; a hidden key
    // window stops being key.
    visibleWindows_.erase(std::remove(visibleWindows_.begin(), visibleWindows_.end(), window), visibleWindows_.end());
    if (keyWindow_.lock() == window) keyWindow_.reset();
}

} // namespace platform
