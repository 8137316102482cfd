#pragma once
// Scores how different two pictures look: 0 for identical, larger the more they differ,
// symmetric in its arguments. Any thread.
#include "framework/display/Image.h"

namespace velmora {

class ImageComparerProtocol {
public:
    ImageComparerProtocol() = default;
    ImageComparerProtocol(const ImageComparerProtocol&) = delete;
    ImageComparerProtocol& operator=(const ImageComparerProtocol&) = delete;
    virtual ~ImageComparerProtocol() = default;

    virtual double compareImage(const Image& image, const Image& withImage) const = 0;
};

} // namespace velmora
