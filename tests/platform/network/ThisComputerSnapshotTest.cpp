// One reading of this computer's interfaces for many hosts: taken once, only for an address, and
// judged as ThisComputer judges a host, whether or not the interfaces could be read.
#include "platform/network/ThisComputerSnapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Case {
    std::string host;
    bool own;               // a page of another computer may not reach it
    bool served;            // a page there is this computer's own
    bool ownUnreadable;     // the same, the interfaces unreadable
    bool servedUnreadable;
};

TEST(ThisComputerSnapshot, JudgesManyHostsOnOneReadingTakenOnlyForAnAddress) {
    const std::vector<Case> cases = {
        {"192.0.2.2", true, true, true, false},     // an interface's address
        {"3221225986", true, true, true, false},    // the same, spelled as one number
        {"192.0.2.3", false, false, true, false},   // another computer's
        {"[fd00::2]", true, true, true, false},
        {"127.0.0.1", true, true, true, true},      // loopback needs no reading
        {"[::1]", true, true, true, true},
        {"app.localhost", true, true, true, true},
        {"slides.example.com", false, false, false, false},  // names are left to the connection
    };
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "interfaces read" : "interfaces unreadable");
        int reads = 0;
        ThisComputerSnapshot snapshot([&]() -> std::optional<std::vector<ThisComputer::Address>> {
            ++reads;
            if (!readable) return std::nullopt;
            return std::vector<ThisComputer::Address>{*ThisComputer::addressOf("192.0.2.2"), *ThisComputer::addressOf("fd00::2")};
        });
        EXPECT_TRUE(snapshot.isOwnHost("localhost"));
        EXPECT_FALSE(snapshot.isServedByThisComputer("slides.example.com"));
        EXPECT_EQ(reads, 0) << "no address asked for yet";
        const auto before = ThisComputerSnapshot::readingsTaken();
        for (int round = 0; round < 3; ++round) {
            for (const auto& c : cases) {
                EXPECT_EQ(snapshot.isOwnHost(c.host), readable ? c.own : c.ownUnreadable) << c.host;
                EXPECT_EQ(snapshot.isServedByThisComputer(c.host), readable ? c.served : c.servedUnreadable) << c.host;
            }
        }
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(ThisComputerSnapshot::readingsTaken(), before + 1);
    }
}

} // namespace
} // namespace platform
