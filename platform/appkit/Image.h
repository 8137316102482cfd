#pragma once
// A named image of a bundle: the resource "<name>.png" (or "<name>" when the name carries its
// extension). Only its name, file and template flag are kept; nothing is decoded. Main thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"

#include <memory>
#include <string>

namespace platform {

class Bundle;

class Image : public Object {
public:
    // Looks the image up in `bundle` (null: the main bundle); null when there is no such file.
    static std::shared_ptr<Image> named(const std::string& name, const std::shared_ptr<Bundle>& bundle = nullptr);

    Image(std::string name, Url url);

    const std::string& name() const { return name_; }
    const Url& url() const { return url_; }
    bool isTemplate() const { return template_; }
    void setTemplate(bool isTemplate) { template_ = isTemplate; }

private:
    std::string name_;
    Url url_;
    bool template_ = false;
};

} // namespace platform
