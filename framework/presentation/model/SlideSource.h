/*
 * An abstract interface lets callers read a process identifier and the application's optional
 * details. The final class stores both exactly as given and never changes them.
 */
#pragma once
// The process behind a slide, with the application's details when it reported them.
#include "framework/presentation/model/SlideSourceDetails.h"
#include "framework/presentation/model/SlideSourceId.h"

#include <memory>

namespace velmora {

class SlideSourceProtocol {
public:
    // A virtual destructor lets owners delete a `SlideSource` through a `SlideSourceProtocol`
    // pointer.
    virtual ~SlideSourceProtocol() = default;

    virtual SlideSourceId identifier() const = 0;
    virtual std::shared_ptr<const SlideSourceDetailsProtocol> details() const = 0;  // null when unknown
};

class SlideSource final : public SlideSourceProtocol {
public:
    // The details may be null; the identifier is a plain value copy.
    SlideSource(SlideSourceId identifier, std::shared_ptr<const SlideSourceDetailsProtocol> details)
        : identifier_(identifier), details_(std::move(details)) {}

    SlideSourceId identifier() const override { return identifier_; }
    std::shared_ptr<const SlideSourceDetailsProtocol> details() const override { return details_; }

private:
    const SlideSourceId identifier_;
    const std::shared_ptr<const SlideSourceDetailsProtocol> details_;
};

} // namespace velmora
