#pragma once
// The classified windows of a slide source, in the order the classifier produced them. The list
// may be empty and may hold several windows of one classification. Immutable.
#include "framework/display/window/ApplicationWindowProtocol.h"
#include "framework/display/window/WindowClassification.h"

#include <memory>
#include <vector>

namespace velmora {

struct ClassifiedWindow {
    WindowClassification classification;
    std::shared_ptr<const ApplicationWindowProtocol> window;
};

using ClassifiedWindows = std::vector<ClassifiedWindow>;

class DisplaySetProtocol {
public:
    DisplaySetProtocol() = default;
    DisplaySetProtocol(const DisplaySetProtocol&) = delete;
    DisplaySetProtocol& operator=(const DisplaySetProtocol&) = delete;
    virtual ~DisplaySetProtocol() = default;

    virtual const ClassifiedWindows& classifiedWindows() const = 0;
};

class DisplaySet final : public DisplaySetProtocol {
public:
    explicit DisplaySet(ClassifiedWindows classifiedWindows) : classifiedWindows_(std::move(classifiedWindows)) {}

    const ClassifiedWindows& classifiedWindows() const override { return classifiedWindows_; }

private:
    const ClassifiedWindows classifiedWindows_;
};

} // namespace velmora
