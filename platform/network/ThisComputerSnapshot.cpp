#include "platform/network/ThisComputerSnapshot.h"

#include <atomic>
#include <utility>

namespace platform {

namespace {

std::atomic<std::size_t> readings{0};

} // namespace

ThisComputerSnapshot::ThisComputerSnapshot(Reader reader) : reader_(std::move(reader)) {}

const std::optional<std::vector<ThisComputer::Address>>& ThisComputerSnapshot::interfaces() {
    if (!read_) {
        read_ = true;
        ++readings;
        interfaces_ = reader_ ? reader_() : std::nullopt;
    }
    return interfaces_;
}

bool ThisComputerSnapshot::isOwnHost(const std::string& host) {
    if (ThisComputer::isLoopbackHost(host)) return true;
    // Names are left to the connection's check; only an address is looked up among the interfaces.
    const auto address = ThisComputer::addressOf(host);
    if (!address) return false;
    // Interfaces that cannot be read cannot clear the address: it may be one of them.
    const auto& own = interfaces();
    return !own || ThisComputer::isOwn(*address, *own);
}

bool ThisComputerSnapshot::isServedByThisComputer(const std::string& host) {
    if (ThisComputer::isLoopbackHost(host)) return true;
    const auto address = ThisComputer::addressOf(host);
    if (!address) return false;
    // Unreadable interfaces make no page this computer's: it would be let reach this computer.
    const auto& own = interfaces();
    return own && ThisComputer::isOwn(*address, *own);
}

std::size_t ThisComputerSnapshot::readingsTaken() { return readings.load(); }

} // namespace platform
