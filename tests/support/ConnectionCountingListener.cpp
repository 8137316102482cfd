/*
 * Opens a TCP listening socket on an ephemeral port and, on demand, drains and counts the
 * connections waiting in its queue. The constructor tries a dual-stack IPv6 socket first and falls
 * back to plain IPv4 if any IPv6 step fails, so `port_` always comes from the socket that is
 * finally listening. `connections()` never blocks: it accepts only while `poll` reports a pending
 * connection, and it closes each one at once. A connection is therefore counted once, by the first
 * call that drains it.
 */
#include "tests/support/ConnectionCountingListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace velmora::testing {

ConnectionCountingListener::ConnectionCountingListener() {
    fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed `socket` (for example, no IPv6 on the machine) skips straight to the IPv4 path
    // below.
    if (fd_ >= 0) {
        // Clearing IPV6_V6ONLY lets IPv4 clients reach this socket as mapped addresses, so one
        // socket covers both families.
        int no = 0;
        ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        // The zeroed address leaves the port at 0, so the kernel picks a free port; `getsockname`
        // then reads back which one.
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        // The backlog of 64 bounds how many unaccepted connections can wait between calls to
        // `connections()`.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 64) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
            port_ = ntohs(address.sin6_port);
            return;
        }
        ::close(fd_);
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The IPv4 path is the last resort, so its failures are reported as test failures instead of
    // falling through silently.
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 64), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

ConnectionCountingListener::~ConnectionCountingListener() { ::close(fd_); }

int ConnectionCountingListener::connections() {
    int count = 0;
    // A timeout of 0 makes `poll` only check readiness, so the loop stops as soon as the queue is
    // empty.
    pollfd waiting{fd_, POLLIN, 0};
    while (::poll(&waiting, 1, 0) == 1) {
        const int accepted = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) break;
        ::close(accepted);
        ++count;
    }
    return count;
}

} // namespace velmora::testing
