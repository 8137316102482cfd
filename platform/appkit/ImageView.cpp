/*
 * Keeps an image view's image and its name in step, reading the image from attributes by name or
 * as an object.
 */
#include "platform/appkit/ImageView.h"

#include "platform/appkit/Image.h"

namespace platform {

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    imageName_ = image_ ? image_->name() : std::string();
}

void ImageView::applyInterfaceAttributes(const Dictionary& attributes) {
    Control::applyInterfaceAttributes(attributes);
    if (auto name = attributes.get("image").stringValue()) {
        setImage(Image::named(*name));
        // When the lookup fails, the requested name is still kept for the view's text.
        if (!image_) imageName_ = *name;
    } else if (auto image = attributes.get("image").objectAs<Image>()) {
        setImage(std::move(image));
    }
}

} // namespace platform
