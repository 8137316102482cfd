#pragma once
// This computer as one reading of its interface addresses: taken when a host first needs it, then
// kept, so that many hosts (a page's frames, say) are judged against one reading rather than
// each reading the interface list again. The answers are ThisComputer's for the same host with
// the interfaces read at that moment. One thread at a time.
#include "platform/network/ThisComputer.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ThisComputerSnapshot {
public:
    // Reads the interface addresses; none when they cannot be read.
    using Reader = std::function<std::optional<std::vector<ThisComputer::Address>>()>;

    // Reads through `reader` (this computer's interfaces unless given), at most once.
    explicit ThisComputerSnapshot(Reader reader = ThisComputer::readInterfaceAddresses);

    // As ThisComputer::isOwnHost(host): what a page of another computer may not reach.
    bool isOwnHost(const std::string& host);
    // As ThisComputer::isServedByThisComputer(host): what a page may count itself as.
    bool isServedByThisComputer(const std::string& host);

    // Readings taken by every snapshot of the process so far (diagnostics and tests).
    static std::size_t readingsTaken();

private:
    // The reading, taken now if not yet; none when the interfaces could not be read.
    const std::optional<std::vector<ThisComputer::Address>>& interfaces();

    Reader reader_;
    bool read_ = false;
    std::optional<std::vector<ThisComputer::Address>> interfaces_;
};

} // namespace platform
