#pragma once
// An input event as the application receives it: a key press or release, or a left or right
// mouse click, with the window it belongs to. Immutable. Local monitors see every event that
// Application::sendEvent() handles, before its window does; a monitor returns the event to let it
// go on, or null to swallow it. Events may be read on any thread; monitors are added, removed and
// called on the main thread.
#include "platform/foundation/Object.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Window;
struct InputEvent;

// The platform's type values.
enum class EventType : int { leftMouseDown = 1, rightMouseDown = 3, keyDown = 10, keyUp = 11 };

// Bit (1 << type) per event type.
using EventMask = std::uint64_t;

// Modifier flag bits.
using EventModifierFlags = std::uint64_t;

// The handle addLocalMonitor() returns.
class EventMonitorToken : public Object {
public:
    explicit EventMonitorToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_;
};

class Event : public Object {
public:
    static constexpr EventMask leftMouseDownMask = 1ull << 1;
    static constexpr EventMask rightMouseDownMask = 1ull << 3;
    static constexpr EventMask keyDownMask = 1ull << 10;
    static constexpr EventMask keyUpMask = 1ull << 11;
    static constexpr EventMask anyMask = ~0ull;
    static constexpr EventMask maskFor(EventType type) { return 1ull << static_cast<int>(type); }

    static constexpr EventModifierFlags capsLockModifier = 1ull << 16;
    static constexpr EventModifierFlags shiftModifier = 1ull << 17;
    static constexpr EventModifierFlags controlModifier = 1ull << 18;
    static constexpr EventModifierFlags optionModifier = 1ull << 19;
    static constexpr EventModifierFlags commandModifier = 1ull << 20;
    static constexpr EventModifierFlags numericPadModifier = 1ull << 21;
    static constexpr EventModifierFlags functionModifier = 1ull << 23;

    // Code points that key events report for these keys.
    static constexpr char32_t upArrowFunctionKey = 0xF700;
    static constexpr char32_t downArrowFunctionKey = 0xF701;
    static constexpr char32_t leftArrowFunctionKey = 0xF702;
    static constexpr char32_t rightArrowFunctionKey = 0xF703;
    static constexpr char32_t pageUpFunctionKey = 0xF72C;
    static constexpr char32_t pageDownFunctionKey = 0xF72D;

    // A key event. `charactersIgnoringModifiers` is UTF-8.
    static std::shared_ptr<Event> keyEvent(EventType type, std::string charactersIgnoringModifiers,
                                           std::uint16_t keyCode, EventModifierFlags modifierFlags = 0,
                                           const std::shared_ptr<Window>& window = nullptr);
    // A mouse event at a point in the window's coordinates (y up from its bottom-left corner).
    static std::shared_ptr<Event> mouseEvent(EventType type, Point locationInWindow,
                                             EventModifierFlags modifierFlags = 0,
                                             const std::shared_ptr<Window>& window = nullptr);
    // The application's form of an event the desktop delivered; `window` is the one named by its
    // window number (null for none). The location is converted into the window's coordinates.
    static std::shared_ptr<Event> fromInputEvent(const InputEvent& input, const std::shared_ptr<Window>& window);

    EventType type() const { return type_; }
    bool isKeyEvent() const { return type_ == EventType::keyDown || type_ == EventType::keyUp; }
    // Key events only; none for mouse events.
    const std::optional<std::string>& charactersIgnoringModifiers() const { return characters_; }
    // The first Unicode scalar of charactersIgnoringModifiers; none for mouse events or empty text.
    std::optional<char32_t> firstCharacterIgnoringModifiers() const;
    std::uint16_t keyCode() const { return keyCode_; }
    EventModifierFlags modifierFlags() const { return modifierFlags_; }
    Point locationInWindow() const { return location_; }
    // Null when the event belongs to no window or the window is gone.
    std::shared_ptr<Window> window() const { return window_.lock(); }

    // "key down right arrow", "left mouse down at (10, 20)"; for logs and the trace.
    std::string description() const;

    using MonitorHandler = std::function<std::shared_ptr<Event>(const std::shared_ptr<Event>& event)>;
    // Installs a local monitor for the event types in `mask`. The handler is kept (with whatever
    // it holds) until removeMonitor(). Monitors run in the order they were added; each sees the
    // event the previous one returned. Null for an empty mask or handler.
    static std::shared_ptr<EventMonitorToken> addLocalMonitor(EventMask mask, MonitorHandler handler);
    // Removes a monitor; a null or already removed token is ignored. Safe inside a handler.
    static void removeMonitor(const std::shared_ptr<EventMonitorToken>& token);
    // Runs the installed monitors over `event`; null when one swallowed it.
    static std::shared_ptr<Event> runLocalMonitors(std::shared_ptr<Event> event);

private:
    Event() = default;

    EventType type_ = EventType::keyDown;
    std::optional<std::string> characters_;
    std::uint16_t keyCode_ = 0;
    EventModifierFlags modifierFlags_ = 0;
    Point location_;
    std::weak_ptr<Window> window_;
};

// The first Unicode scalar of UTF-8 text; none for empty or malformed text.
std::optional<char32_t> firstUnicodeScalar(std::string_view utf8Text);

} // namespace platform
