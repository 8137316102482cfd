#pragma once
// Tells whether the network is reachable right now.
namespace velmora {

class ConnectionManagerProtocol {
public:
    virtual ~ConnectionManagerProtocol() = default;
    ConnectionManagerProtocol(const ConnectionManagerProtocol&) = delete;
    ConnectionManagerProtocol& operator=(const ConnectionManagerProtocol&) = delete;

    // Asked afresh on every call; any thread; may block briefly on the system.
    virtual bool isConnectedToNetwork() const = 0;

protected:
    ConnectionManagerProtocol() = default;
};

} // namespace velmora
