#pragma once
// A running application as the presentation sources see it. Any thread.
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class ActiveApplicationProtocol {
public:
    ActiveApplicationProtocol() = default;
    ActiveApplicationProtocol(const ActiveApplicationProtocol&) = delete;
    ActiveApplicationProtocol& operator=(const ActiveApplicationProtocol&) = delete;
    virtual ~ActiveApplicationProtocol() = default;

    virtual std::int32_t processIdentifier() const = 0;
    // True while it is the active (frontmost) application.
    virtual bool isActive() const = 0;
};

using ActiveApplications = std::vector<std::shared_ptr<const ActiveApplicationProtocol>>;

} // namespace velmora
