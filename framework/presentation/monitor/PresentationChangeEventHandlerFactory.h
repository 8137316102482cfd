#pragma once
// Builds a PresentationChangeEventHandler: inactive, not paused, nothing tracked, no delegate.
#include "framework/presentation/host/PresentationHostProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactoryProtocol.h"

namespace velmora {

class PresentationChangeEventHandlerFactory final : public PresentationChangeEventHandlerFactoryProtocol {
public:
    // Without a host the monitors reach the registered one.
    explicit PresentationChangeEventHandlerFactory(std::shared_ptr<const PresentationHostProtocol> host = nullptr)
        : host_(std::move(host)) {}

    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler(
        PresentationSources withSources) const override;

private:
    const std::shared_ptr<const PresentationHostProtocol> host_;
};

} // namespace velmora
