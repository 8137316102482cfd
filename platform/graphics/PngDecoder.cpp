#include "platform/graphics/PngDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Finishes a read begun on the image: RGBA, straight alpha from libpng, premultiplied here.
std::shared_ptr<const BitmapImage> finishRead(png_image& image) {
    if (image.width == 0 || image.height == 0 ||
        static_cast<std::size_t>(image.width) * image.height > PngDecoder::maximumPixels) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto bitmap = std::make_shared<BitmapImage>(image.width, image.height);
    const auto stride = static_cast<png_int_32>(bitmap->bytesPerRow());
    if (!png_image_finish_read(&image, nullptr, bitmap->data(), stride, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    for (std::size_t y = 0; y < bitmap->height(); ++y) {
        std::uint8_t* p = bitmap->row(y);
        for (std::size_t x = 0; x < bitmap->width(); ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127u) / 255u);
        }
    }
    return bitmap;
}

} // namespace

std::shared_ptr<const BitmapImage> PngDecoder::decodeFile(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        png_image_free(&image);
        return nullptr;
    }
    return finishRead(image);
}

std::shared_ptr<const BitmapImage> PngDecoder::decodeData(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return nullptr;
    }
    return finishRead(image);
}

} // namespace platform
