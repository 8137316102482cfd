#pragma once
// An open presentation of a presentation application. No source lists any yet.
#include <memory>
#include <vector>

namespace velmora {

class PresentationMetadataProtocol {
public:
    PresentationMetadataProtocol() = default;
    PresentationMetadataProtocol(const PresentationMetadataProtocol&) = delete;
    PresentationMetadataProtocol& operator=(const PresentationMetadataProtocol&) = delete;
    virtual ~PresentationMetadataProtocol() = default;
};

using PresentationMetadataList = std::vector<std::shared_ptr<const PresentationMetadataProtocol>>;

} // namespace velmora
