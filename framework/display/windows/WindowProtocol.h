#pragma once
// Any window of a window set. Main thread only.
namespace velmora {

class WindowProtocol {
public:
    WindowProtocol() = default;
    WindowProtocol(const WindowProtocol&) = delete;
    WindowProtocol& operator=(const WindowProtocol&) = delete;
    virtual ~WindowProtocol() = default;

    // Closes the window; its window delegate hears of it at once.
    virtual void close() = 0;
};

} // namespace velmora
