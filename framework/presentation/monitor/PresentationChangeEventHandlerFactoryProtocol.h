/*
 * Declares the interface that builds slide-change monitors from a list of presentation sources, so
 * callers can swap the concrete factory; its one method is const, so a factory keeps no per-call
 * state.
 */
#pragma once
// Builds the slide-change monitor over the presentation sources.
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/source/PresentationSource.h"

#include <memory>

namespace velmora {

class PresentationChangeEventHandlerFactoryProtocol {
public:
    PresentationChangeEventHandlerFactoryProtocol() = default;
    // Copies are refused, so a factory is shared through pointers or references rather than
    // duplicated.
    PresentationChangeEventHandlerFactoryProtocol(const PresentationChangeEventHandlerFactoryProtocol&) = delete;
    PresentationChangeEventHandlerFactoryProtocol& operator=(const PresentationChangeEventHandlerFactoryProtocol&) =
        delete;
    virtual ~PresentationChangeEventHandlerFactoryProtocol() = default;

    // Sources come by value so an implementation can move them into the monitor it returns.
    virtual std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler(
        PresentationSources withSources) const = 0;
};

} // namespace velmora
