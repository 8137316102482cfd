/*
 * Builds key and mouse events, converts desktop input into window coordinates and describes events
 * for logs. It also keeps one registry of local monitors behind a mutex. addLocalMonitor appends a
 * monitor under a rising id and returns a token carrying that id, and removeMonitor erases the
 * monitor by the same id. runLocalMonitors walks a copy of the list and checks that each monitor
 * is still installed before calling it.
 */
#include "platform/appkit/Event.h"

#include "platform/appkit/Screen.h"
#include "platform/appkit/Window.h"
#include "platform/desktop/InputEvent.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <vector>

namespace platform {

namespace {

// The handler is held by shared_ptr, so a snapshot copy keeps it alive while it runs even if the
// monitor is removed meanwhile.
struct Monitor {
    std::uint64_t id;
    EventMask mask;
    std::shared_ptr<const Event::MonitorHandler> handler;
};

struct MonitorRegistry {
    std::mutex mutex;
    // Ids start at 1 and are never reused, so a stale token cannot remove a later monitor.
    std::uint64_t nextId = 1;
    std::vector<Monitor> monitors;
};

MonitorRegistry& monitorRegistry() {
    static auto* registry = new MonitorRegistry;
    return *registry;
}

bool isInstalled(std::uint64_t id) {
    auto& registry = monitorRegistry();
    std::lock_guard lock(registry.mutex);
    return std::any_of(registry.monitors.begin(), registry.monitors.end(),
                       [id](const Monitor& monitor) { return monitor.id == id; });
}

// The fallback quotes the whole UTF-8 text, which is present whenever a first character was found.
std::string keyName(const Event& event) {
    const auto character = event.firstCharacterIgnoringModifiers();
    if (!character) return "(no characters)";
    switch (*character) {
    case Event::upArrowFunctionKey: return "up arrow";
    case Event::downArrowFunctionKey: return "down arrow";
    case Event::leftArrowFunctionKey: return "left arrow";
    case Event::rightArrowFunctionKey: return "right arrow";
    case Event::pageUpFunctionKey: return "page up";
    case Event::pageDownFunctionKey: return "page down";
    case 0x1B: return "escape";
    default: return "'" + *event.charactersIgnoringModifiers() + "'";
    }
}

} // namespace

// Decodes one UTF-8 sequence by its lead byte: 0xxxxxxx is ASCII, 110xxxxx starts two bytes,
// 1110xxxx three and 11110xxx four; anything else, such as a stray continuation byte, is
// malformed.
std::optional<char32_t> firstUnicodeScalar(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t scalar = 0;
    if (lead < 0x80) return static_cast<char32_t>(lead);
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        scalar = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        scalar = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        scalar = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte must be 10xxxxxx and adds its low six bits; for example, C3 A9
        // gives (0x03 << 6) | 0x29 = 0xE9.
        scalar = (scalar << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF, and
    // UTF-16 surrogates.
    if (scalar < smallest[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return std::nullopt;
    return scalar;
}

std::shared_ptr<Event> Event::keyEvent(EventType type, std::string charactersIgnoringModifiers, std::uint16_t keyCode,
                                       EventModifierFlags modifierFlags, const std::shared_ptr<Window>& window) {
    std::shared_ptr<Event> event(new Event);
    event->type_ = type;
    event->characters_ = std::move(charactersIgnoringModifiers);
    event->keyCode_ = keyCode;
    event->modifierFlags_ = modifierFlags;
    event->window_ = window;
    return event;
}

std::shared_ptr<Event> Event::mouseEvent(EventType type, Point locationInWindow, EventModifierFlags modifierFlags,
                                         const std::shared_ptr<Window>& window) {
    std::shared_ptr<Event> event(new Event);
    event->type_ = type;
    event->location_ = locationInWindow;
    event->modifierFlags_ = modifierFlags;
    event->window_ = window;
    return event;
}

std::shared_ptr<Event> Event::fromInputEvent(const InputEvent& input, const std::shared_ptr<Window>& window) {
    // The desktop's type number is carried over unchanged.
    const auto type = static_cast<EventType>(static_cast<int>(input.type));
    if (input.isKey()) return keyEvent(type, input.charactersIgnoringModifiers, input.keyCode, input.modifierFlags, window);
    // Desktop locations are in the global display space; windows count from their bottom-left
    // corner in screen space.
    const Rect pointRect = Screen::screenRectFromDisplayRect(Rect(input.location, Size{0, 0}));
    Point location = pointRect.origin;
    if (window) {
        const Rect frame = window->frame().standardized();
        // Example: screen point (150, 220) in a window whose frame starts at (100, 200) becomes
        // (50, 20).
        location = {location.x - frame.minX(), location.y - frame.minY()};
    }
    return mouseEvent(type, location, input.modifierFlags, window);
}

std::optional<char32_t> Event::firstCharacterIgnoringModifiers() const {
    if (!characters_) return std::nullopt;
    return firstUnicodeScalar(*characters_);
}

std::string Event::description() const {
    std::ostringstream out;
    switch (type_) {
    case EventType::leftMouseDown: out << "left mouse down"; break;
    case EventType::rightMouseDown: out << "right mouse down"; break;
    case EventType::keyDown: out << "key down"; break;
    case EventType::keyUp: out << "key up"; break;
    }
    if (isKeyEvent())
        out << ' ' << keyName(*this);
    else
        out << " at (" << location_.x << ", " << location_.y << ')';
    return out.str();
}

std::shared_ptr<EventMonitorToken> Event::addLocalMonitor(EventMask mask, MonitorHandler handler) {
    // An empty mask could never match and an empty function could not be called, so both are
    // refused.
    if (mask == 0 || !handler) return nullptr;
    auto& registry = monitorRegistry();
    std::lock_guard lock(registry.mutex);
    const auto id = registry.nextId++;
    registry.monitors.push_back({id, mask, std::make_shared<const MonitorHandler>(std::move(handler))});
    return std::make_shared<EventMonitorToken>(id);
}

void Event::removeMonitor(const std::shared_ptr<EventMonitorToken>& token) {
    if (!token) return;
    std::shared_ptr<const MonitorHandler> released;  // let go of what the handler holds outside the lock
    auto& registry = monitorRegistry();
    {
        std::lock_guard lock(registry.mutex);
        auto& monitors = registry.monitors;
        auto it = std::find_if(monitors.begin(), monitors.end(),
                               [&](const Monitor& monitor) { return monitor.id == token->id(); });
        if (it == monitors.end()) return;
        // The handler leaves the registry here but is destroyed only when released goes out of
        // scope, after the lock is dropped, so anything its destruction does cannot block on the
        // registry mutex.
        released = std::move(it->handler);
        monitors.erase(it);
    }
}

std::shared_ptr<Event> Event::runLocalMonitors(std::shared_ptr<Event> event) {
    if (!event) return nullptr;
    std::vector<Monitor> snapshot;
    {
        auto& registry = monitorRegistry();
        std::lock_guard lock(registry.mutex);
        // The list is copied under the lock and run without it, so a handler may add or remove
        // monitors; a monitor added during the run sees only later events.
        snapshot = registry.monitors;
    }
    for (const auto& monitor : snapshot) {
        if ((monitor.mask & maskFor(event->type())) == 0) continue;
        // A handler may remove monitors that come after it.
        if (!isInstalled(monitor.id)) continue;
        // Each handler receives the event the previous one returned, which may be a replacement.
        event = (*monitor.handler)(event);
        if (!event) return nullptr;
    }
    return event;
}

} // namespace platform
