#pragma once
// A window of this application. Its frame is in screen space (y up, origin at the bottom-left
// corner of the main screen). Ordering it front puts it on the desktop's window server under this
// process's identifier (and in the trace); closing it posts "NSWindowWillCloseNotification" while
// it is still visible, tells its delegate, takes it off screen and tells its content view
// controller that the view disappears. The application keeps every visible window alive; a window
// owns its content view controller and refers to its delegate and window controller without
// owning them. Main thread only.
#include "platform/appkit/Responder.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Button;
class Event;
class Screen;
class View;
class ViewController;
class WindowController;
class WindowDelegate;

using WindowStyleMask = std::uint64_t;

// The buttons of a window's title bar.
enum class WindowButton { closeButton, miniaturizeButton, zoomButton };

class Window : public Responder {
public:
    static constexpr const char* willCloseNotification = "NSWindowWillCloseNotification";

    static constexpr WindowStyleMask borderlessStyle = 0;
    static constexpr WindowStyleMask titledStyle = 1ull << 0;
    static constexpr WindowStyleMask closableStyle = 1ull << 1;
    static constexpr WindowStyleMask miniaturizableStyle = 1ull << 2;
    static constexpr WindowStyleMask resizableStyle = 1ull << 3;

    static constexpr int normalLevel = 0;
    // The window-level key of the screen saver, and the level of a key (the window server's
    // table; an unknown key gives the normal level).
    static constexpr std::int32_t screenSaverLevelKey = 13;
    static int levelForKey(std::int32_t key);

    // The designated constructor: content rectangle in screen space, style mask. Not visible.
    Window(Rect contentRect, WindowStyleMask styleMask);
    // A titled, closable, miniaturizable, resizable window whose content is the controller's view
    // (loaded here) and whose size is the view's.
    explicit Window(std::shared_ptr<ViewController> contentViewController);
    ~Window() override;

    Rect frame() const { return frame_; }
    // `display` (redraw now) makes no difference here.
    void setFrame(Rect frame, bool display);

    WindowStyleMask styleMask() const { return styleMask_; }
    void setStyleMask(WindowStyleMask styleMask) { styleMask_ = styleMask; }
    int level() const { return level_; }
    void setLevel(int level);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // The title-bar button; null when the style has none (a close button needs the closable
    // style). Pressing the close button closes the window. Made on first use.
    std::shared_ptr<Button> standardWindowButton(WindowButton which);

    // The close button performs "performClose:".
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>& sender) override;

    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;
    // The window server's number for this window; 0 until first shown.
    std::uint32_t windowNumber() const { return windowNumber_; }

    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WindowDelegate> delegate) { delegate_ = std::move(delegate); }

    // The controller that manages this window (set by WindowController); null when none.
    std::shared_ptr<WindowController> windowController() const;

    std::shared_ptr<ViewController> contentViewController() const { return contentViewController_; }
    // Makes the controller's view (loading it) the content view.
    void setContentViewController(std::shared_ptr<ViewController> controller);
    std::shared_ptr<View> contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<View> view);

    // The screen that holds the largest part of the frame; null when it is on no screen.
    std::shared_ptr<Screen> screen() const;

    void orderFront(const std::shared_ptr<Object>& sender);
    void makeKeyAndOrderFront(const std::shared_ptr<Object>& sender);
    void makeKeyWindow();
    // Takes the window off screen without closing it.
    void orderOut(const std::shared_ptr<Object>& sender);
    virtual void close();

    // What the window shows, for the window server's record and the trace: the content view
    // controller's own description when it gives one, else the class names.
    virtual std::string contentDescription() const;
    // Tells the window server that what the window shows has changed (traced while visible).
    void contentDidChange();

    // Where key events go: the first responder, else the content view, else the window.
    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    // Asks the current first responder to resign (a text field ends its editing then) and the new
    // one to become it; null leaves the window as first responder. False, with nothing changed,
    // when the current one refuses; a new one that refuses leaves none.
    bool makeFirstResponder(const std::shared_ptr<Responder>& responder);

    // Delivers an event to the window's views: a click to the front-most view under it (else the
    // window), a key to the first responder.
    virtual void sendEvent(const std::shared_ptr<Event>& event);

private:
    friend class WindowController;

    void show(bool makeKey);
    void hide();
    void updateWindowServer();
    void attachContentView(const std::shared_ptr<View>& view);

    Rect frame_;
    WindowStyleMask styleMask_ = 0;
    int level_ = normalLevel;
    std::string title_;
    bool visible_ = false;
    bool viewAppeared_ = false;
    bool closing_ = false;
    std::uint32_t windowNumber_ = 0;
    std::weak_ptr<WindowDelegate> delegate_;
    WindowController* windowController_ = nullptr;  // non-owning; the controller owns the window
    std::shared_ptr<ViewController> contentViewController_;
    std::shared_ptr<View> contentView_;
    std::weak_ptr<Responder> firstResponder_;
    std::shared_ptr<Button> closeButton_;
};

} // namespace platform
