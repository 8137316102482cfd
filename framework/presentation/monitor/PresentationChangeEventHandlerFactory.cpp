/*
 * Each call builds a new, separate monitor over the given sources; every monitor from one factory
 * gets the same host pointer, null included.
 */
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactory.h"

#include "framework/presentation/monitor/PresentationChangeEventHandler.h"

namespace velmora {

std::shared_ptr<PresentationChangeEventHandlerProtocol> PresentationChangeEventHandlerFactory::presentationChangeEventHandler(
    PresentationSources withSources) const {
    // The sources are moved into the monitor, so the factory keeps only host_.
    return PresentationChangeEventHandler::make(std::move(withSources), host_);
}

} // namespace velmora
