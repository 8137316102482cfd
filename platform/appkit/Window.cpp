/*
 * Keeps a window's frame, level, title and content, and mirrors them onto the desktop's window
 * server while the window is visible. show() adds a window-server record whenever the window is
 * not visible, passing its last number and storing the number it gets back; otherwise it orders
 * the record front. Either way it then tells the Application. hide() removes the record. The
 * setters push changes through updateWindowServer, which does nothing until the window is visible
 * and numbered. viewAppeared_ pairs the content view controller's appear callbacks in show() with
 * its disappear callbacks in orderOut() and close(), so each fires once per showing.
 */
#include "platform/appkit/Window.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/FormDriver.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/WindowController.h"
#include "platform/appkit/WindowDelegate.h"
#include "platform/desktop/Desktop.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform {

namespace {

// The style of windows built from a content view controller.
constexpr WindowStyleMask standardStyle =
    Window::titledStyle | Window::closableStyle | Window::miniaturizableStyle | Window::resizableStyle;

} // namespace

// Keys 0 to 20 map to window-server levels; any other key, negative ones included, gives
// normalLevel. Some keys share a level: 5 and 6 both give 3.
int Window::levelForKey(std::int32_t key) {
    switch (key) {
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in int, so -2147483648 would not have type int.
    case 0: return -2147483647 - 1;  // base
    case 1: return -2147483643;      // minimum
    case 2: return -2147483623;      // desktop
    case 3: return -20;              // backstop menu
    case 4: return 0;                // normal
    case 5: return 3;                // floating
    case 6: return 3;                // torn-off menu
    case 7: return 20;               // dock
    case 8: return 24;               // main menu
    case 9: return 25;               // status
    case 10: return 8;               // modal panel
    case 11: return 101;             // pop-up menu
    case 12: return 500;             // dragging
    case 13: return 1000;            // screen saver
    case 14: return 2147483631;      // maximum
    case 15: return 102;             // overlay
    case 16: return 200;             // help
    case 17: return 19;              // utility
    case 18: return -2147483603;     // desktop icon
    case 19: return 2147483630;      // cursor
    case 20: return 1500;            // assistive technology, high
    default: return normalLevel;
    }
}

// The frame is the content rectangle as given; the window has number 0 and stays off screen until
// shown.
Window::Window(Rect contentRect, WindowStyleMask styleMask) : frame_(contentRect), styleMask_(styleMask) {}

// A null controller leaves the default frame and no content view.
Window::Window(std::shared_ptr<ViewController> contentViewController) : styleMask_(standardStyle) {
    if (!contentViewController) return;
    const auto view = contentViewController->view();
    // Only the standardized size of the view's frame is kept; the view's origin is dropped and the
    // window frame starts at (0, 0).
    if (view) frame_ = Rect({0, 0}, view->frame().standardized().size);
    // This must follow setting frame_, because attaching sizes the content view from frame_.
    setContentViewController(std::move(contentViewController));
}

// Detaches the content view from this window. The window-server record is removed only while it is
// still listed, that is, visible and numbered.
Window::~Window() {
    if (contentView_) contentView_->setWindow(nullptr);
    if (visible_ && windowNumber_ != 0) Desktop::current()->windowServer().removeWindow(windowNumber_);
}

// The content view is always resized to the frame's size at origin (0, 0); the display flag is
// ignored.
void Window::setFrame(Rect frame, bool) {
    frame_ = frame;
    if (contentView_) contentView_->setFrame(Rect({0, 0}, frame_.standardized().size));
    updateWindowServer();
}

void Window::setLevel(int level) {
    level_ = level;
    updateWindowServer();
}

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    updateWindowServer();
}

// A hidden window is never key, even if the Application still names it.
bool Window::isKeyWindow() const {
    return visible_ && Application::shared()->keyWindow().get() == this;
}

// windowController_ is a raw back pointer. Locking its weak_from_this gives a shared pointer, or
// null when no shared_ptr owns the controller.
std::shared_ptr<WindowController> Window::windowController() const {
    if (!windowController_) return nullptr;
    return std::dynamic_pointer_cast<WindowController>(windowController_->weak_from_this().lock());
}

void Window::setContentViewController(std::shared_ptr<ViewController> controller) {
    contentViewController_ = std::move(controller);
    // A null controller clears the content view.
    attachContentView(contentViewController_ ? contentViewController_->view() : nullptr);
}

void Window::setContentView(std::shared_ptr<View> view) {
    attachContentView(view);
}

// Setting the current view again does nothing. Otherwise the old view is released from this
// window, and the new one is taken out of any superview, sized to the frame at origin (0, 0) and
// pointed at this window. A null view leaves no content view.
void Window::attachContentView(const std::shared_ptr<View>& view) {
    if (contentView_ == view) return;
    if (contentView_) contentView_->setWindow(nullptr);
    contentView_ = view;
    if (!contentView_) return;
    contentView_->removeFromSuperview();
    contentView_->setFrame(Rect({0, 0}, frame_.standardized().size));
    contentView_->setWindow(this);
}

std::shared_ptr<Screen> Window::screen() const {
    std::shared_ptr<Screen> best;
    double bestArea = 0;
    // A window overlapping screen A by 6000 and screen B by 4000 square units gives A. A window
    // touching no screen keeps bestArea 0 and gives null.
    for (const auto& candidate : Screen::screens()) {
        const double area = candidate->frame().intersection(frame_).area();
        // Among equal parts the later screen wins, as the window server decides.
        if (area > 0 && area >= bestArea) {
            best = candidate;
            bestArea = area;
        }
    }
    return best;
}

// A controller with an empty description gives "<window type> (<controller type>)"; with no
// controller, only the window's type name is returned.
std::string Window::contentDescription() const {
    if (contentViewController_) {
        auto described = contentViewController_->contentDescription();
        if (!described.empty()) return described;
        return typeName(*this) + " (" + typeName(*contentViewController_) + ")";
    }
    return typeName(*this);
}

// content is computed before the call because the lambda captures it by reference.
void Window::contentDidChange() {
    if (!visible_ || windowNumber_ == 0) return;
    auto content = contentDescription();
    Desktop::current()->windowServer().updateWindow(windowNumber_,
                                                    [&](DesktopWindow& window) { window.content = content; });
}

void Window::orderFront(const std::shared_ptr<Object>&) {
    show(false);
}

void Window::makeKeyAndOrderFront(const std::shared_ptr<Object>&) {
    show(true);
}

// A hidden window is left hidden; a visible one is ordered front and made key.
void Window::makeKeyWindow() {
    if (visible_) show(true);
}

void Window::orderOut(const std::shared_ptr<Object>&) {
    if (!visible_) return;
    // keep holds this window alive while hide() tells the Application, which may drop its own
    // reference.
    auto keep = sharedAs<Window>();
    // Decided before hiding: disappear callbacks fire only if viewDidAppear was delivered for this
    // showing.
    const bool notify = viewAppeared_ && contentViewController_;
    if (notify) contentViewController_->viewWillDisappear();
    hide();
    if (notify) {
        viewAppeared_ = false;
        contentViewController_->viewDidDisappear();
    }
}

void Window::close() {
    // closing_ blocks re-entry, such as an observer or delegate calling close() during
    // windowWillClose.
    if (closing_) return;
    closing_ = true;
    // Observers and the delegate may drop the last other reference to this window.
    auto keep = sharedAs<Window>();
    // Posted before hiding so observers and the delegate still see the window visible.
    const Notification notification{willCloseNotification, keep, {}};
    NotificationCenter::defaultCenter().post(notification);
    if (auto delegate = delegate_.lock()) delegate->windowWillClose(notification);
    const bool notify = viewAppeared_ && contentViewController_;
    if (notify) contentViewController_->viewWillDisappear();
    hide();
    if (notify) {
        viewAppeared_ = false;
        contentViewController_->viewDidDisappear();
    }
    // Cleared so the window can be closed again after being shown again.
    closing_ = false;
}

std::shared_ptr<Button> Window::standardWindowButton(WindowButton which) {
    // The miniaturize and zoom buttons are never made. Without the closable style the result is
    // null, even if a close button was made earlier.
    if (which != WindowButton::closeButton || (styleMask_ & closableStyle) == 0) return nullptr;
    if (!closeButton_) {
        closeButton_ = std::make_shared<Button>(Rect(), "close");
        closeButton_->setAction("performClose:");
        // The target is weak, so the button does not keep the window alive.
        closeButton_->setTarget(weak_from_this());
    }
    return closeButton_;
}

bool Window::tryToPerform(const std::string& selector, const std::shared_ptr<Object>&) {
    // Any other selector gives false. "performClose:" closes at once, without asking the delegate.
    if (selector != "performClose:") return false;
    close();
    return true;
}

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder) {
    auto current = firstResponder_.lock();
    // The same responder gives true with no callbacks. A refusing current responder gives false
    // and leaves it in place. Otherwise the slot is cleared and filled only if the new responder
    // accepts.
    if (current == responder) return true;
    // The responders' callbacks may drop other references to this window.
    auto keep = sharedAs<Window>();
    if (current && !current->resignFirstResponder()) return false;
    firstResponder_.reset();
    if (responder && responder->becomeFirstResponder()) firstResponder_ = responder;
    return true;
}

void Window::sendEvent(const std::shared_ptr<Event>& event) {
    // Null events and event types other than these four are dropped.
    if (!event) return;
    std::shared_ptr<Responder> target;
    switch (event->type()) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
        // The hit-tested view gets the click; with no hit, the window itself does.
        if (contentView_) target = contentView_->hitTest(event->locationInWindow());
        if (!target) target = sharedAs<Responder>();
        if (!target) return;
        if (event->type() == EventType::leftMouseDown)
            target->mouseDown(event);
        else
            target->rightMouseDown(event);
        return;
    case EventType::keyDown:
    case EventType::keyUp:
        // The first responder is used only while it is still alive; after it, the content view,
        // then the window.
        target = firstResponder_.lock();
        if (!target) target = contentView_;
        if (!target) target = sharedAs<Responder>();
        if (!target) return;
        if (event->type() == EventType::keyDown)
            target->keyDown(event);
        else
            target->keyUp(event);
        return;
    }
}

void Window::show(bool makeKey) {
    auto self = sharedAs<Window>();
    // viewAppeared_ keeps viewWillAppear and viewDidAppear from firing again when a visible window
    // is shown again.
    const bool appearing = !viewAppeared_ && contentViewController_;
    if (appearing) contentViewController_->viewWillAppear();
    auto desktop = Desktop::current();
    // The scenario can then reach this window's controls.
    FormDriver::install(*desktop);
    // The order is: viewWillAppear, then the window-server record, then the Application, then
    // viewDidAppear.
    if (!visible_) {
        visible_ = true;
        DesktopWindow record;
        record.number = windowNumber_;
        record.ownerPid = desktop->ownProcessIdentifier();
        record.ownerName = desktop->ownApplicationName();
        // Converted from screen space (y up) to the display space the window server uses.
        record.bounds = Screen::displayRectFromScreenRect(frame_);
        record.layer = level_;
        record.name = title_;
        record.onScreen = true;
        record.content = contentDescription();
        windowNumber_ = desktop->windowServer().addWindow(std::move(record));
    } else {
        desktop->windowServer().orderFront(windowNumber_);
    }
    // The Application is told only when a shared_ptr owns this window.
    if (self) Application::shared()->windowDidShow(self, makeKey);
    if (appearing) {
        viewAppeared_ = true;
        contentViewController_->viewDidAppear();
    }
}

void Window::hide() {
    if (!visible_) return;
    visible_ = false;
    // windowNumber_ is kept, so the next show() passes it in the new record.
    Desktop::current()->windowServer().removeWindow(windowNumber_);
    if (auto self = sharedAs<Window>()) Application::shared()->windowDidHide(self);
}

void Window::updateWindowServer() {
    if (!visible_ || windowNumber_ == 0) return;
    const Rect bounds = Screen::displayRectFromScreenRect(frame_);
    // Copied into locals that the lambda captures by reference.
    const auto level = level_;
    const auto title = title_;
    Desktop::current()->windowServer().updateWindow(windowNumber_, [&](DesktopWindow& window) {
        window.bounds = bounds;
        window.layer = level;
        window.name = title;
    });
}

} // namespace platform
