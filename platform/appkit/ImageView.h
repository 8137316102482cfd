#pragma once
// A view that shows an image. Interface files make it as "ImageView" with "image": the name of an
// image of the main bundle (kept as a name when there is no such file). Main thread only.
#include "platform/appkit/Control.h"

#include <memory>
#include <string>

namespace platform {

class Image;

class ImageView : public Control {
public:
    explicit ImageView(Rect frame = {}) : Control(frame) {}

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    // The image's name, or the name asked for when the image was not found; empty for none.
    const std::string& imageName() const { return imageName_; }

    void applyInterfaceAttributes(const Dictionary& attributes) override;

private:
    std::shared_ptr<Image> image_;
    std::string imageName_;
};

} // namespace platform
