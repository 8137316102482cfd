#pragma once
// A presentation application's identity as the application reports it.
#include "platform/foundation/Object.h"

#include <string>

namespace velmora {

// An Object so that it can travel in a notification's user information.
class SlideSourceDetailsProtocol : public platform::Object {
public:
    // Name, one blank, version: "PowerPoint 16.9"; empty parts still leave the blank.
    std::string description() const { return name() + " " + version(); }
    virtual std::string name() const = 0;
    virtual std::string version() const = 0;
};

class SlideSourceDetails final : public SlideSourceDetailsProtocol {
public:
    SlideSourceDetails(std::string name, std::string version) : name_(std::move(name)), version_(std::move(version)) {}

    std::string name() const override { return name_; }
    std::string version() const override { return version_; }

private:
    const std::string name_;
    const std::string version_;
};

} // namespace velmora
