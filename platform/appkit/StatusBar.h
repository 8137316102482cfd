#pragma once
// The system status bar. Main thread only.
#include <memory>
#include <vector>

namespace platform {

class StatusItem;

class StatusBar {
public:
    static constexpr double variableLength = -1;
    static constexpr double squareLength = -2;

    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // The process's status bar; never destroyed.
    static StatusBar& system();

    // A new item; it stays in the bar while someone holds it (or until removeStatusItem()).
    std::shared_ptr<StatusItem> statusItem(double length);
    void removeStatusItem(const std::shared_ptr<StatusItem>& item);

private:
    StatusBar() = default;
};

} // namespace platform
