/*
 * Finds an image file in a bundle by name, trying a .png resource first.
 */
#include "platform/appkit/Image.h"

#include "platform/foundation/Bundle.h"

namespace platform {

Image::Image(std::string name, Url url) : name_(std::move(name)), url_(std::move(url)) {}

std::shared_ptr<Image> Image::named(const std::string& name, const std::shared_ptr<Bundle>& bundle) {
    const auto source = bundle ? bundle : Bundle::main();
    if (!source || name.empty()) return nullptr;
    auto url = source->urlForResource(name, "png");
    // Only a name containing a dot, such as "logo.jpg", is tried as an exact file name once the
    // .png lookup fails.
    if (!url && name.find('.') != std::string::npos) url = source->urlForResource(name);
    if (!url) return nullptr;
    return std::make_shared<Image>(name, *url);
}

} // namespace platform
