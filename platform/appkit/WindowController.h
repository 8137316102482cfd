#pragma once
// Owns and shows one window; the window refers back to it without owning it. Main thread only.
#include "platform/appkit/Responder.h"

#include <memory>

namespace platform {

class Window;

class WindowController : public Responder {
public:
    explicit WindowController(std::shared_ptr<Window> window = nullptr);
    ~WindowController() override;

    std::shared_ptr<Window> window() const { return window_; }
    void setWindow(std::shared_ptr<Window> window);

    // Makes the window key and orders it front.
    virtual void showWindow(const std::shared_ptr<Object>& sender);
    // Closes the window.
    virtual void close();

    // Interface files connect the outlet "window".
    bool setOutlet(const std::string& name, const std::shared_ptr<Object>& object) override;

private:
    std::shared_ptr<Window> window_;
};

} // namespace platform
