#pragma once
// A listener on every address of this computer (IPv6 with IPv4 mapped, else IPv4 alone) that
// never accepts: each connection made to it waits in its queue, where it is counted. Tests use
// it to prove that a load made no connection at all.

namespace velmora::testing {

class ConnectionCountingListener {
public:
    ConnectionCountingListener();
    ~ConnectionCountingListener();
    ConnectionCountingListener(const ConnectionCountingListener&) = delete;
    ConnectionCountingListener& operator=(const ConnectionCountingListener&) = delete;

    int port() const { return port_; }
    // Takes every connection made so far off the queue and counts it.
    int connections();

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace velmora::testing
