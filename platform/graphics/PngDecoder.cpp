/*
 * Decodes PNG files or bytes into premultiplied RGBA bitmaps with libpng's simplified API.
 * decodeFile reads a bounded regular file into memory and passes it to decodeData. decodeData
 * first runs PngPreflight over the chunk structure, and only then lets libpng parse the header.
 * finishRead checks the size bound again on libpng's reading of the header, decodes into a new
 * bitmap and premultiplies it in place. Every failure gives a null pointer.
 */
#include "platform/graphics/PngDecoder.h"

#include "platform/graphics/PngPreflight.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Finishes a read begun on the image: RGBA, straight alpha from libpng, premultiplied here.
std::shared_ptr<const BitmapImage> finishRead(png_image& image) {
    // The bound is checked again on the dimensions libpng read, before the bitmap is allocated.
    // The product is taken in size_t rather than in 32 bits.
    if (image.width == 0 || image.height == 0 ||
        static_cast<std::size_t>(image.width) * image.height > PngDecoder::maximumPixels) {
        png_image_free(&image);
        return nullptr;
    }
    // Asking for RGBA makes libpng convert every colour type (grey, palette, with or without
    // alpha) to four 8-bit samples. The stride and the loop below assume that layout.
    image.format = PNG_FORMAT_RGBA;
    auto bitmap = std::make_shared<BitmapImage>(image.width, image.height);
    const auto stride = static_cast<png_int_32>(bitmap->bytesPerRow());
    if (!png_image_finish_read(&image, nullptr, bitmap->data(), stride, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    // Each colour is multiplied by alpha with rounding. A sample of 200 under alpha 128 becomes
    // (200 * 128 + 127) / 255 = 100. Opaque pixels are skipped, and alpha 0 makes every colour 0.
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

// The whole file, when it is a regular file of at most `limit` bytes. Opened without blocking,
// so a FIFO or a device in its place is refused instead of waited for.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // O_NOCTTY keeps a terminal path from becoming the controlling terminal. O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::vector<std::uint8_t>> bytes;
    // The size limit is checked against fstat before any buffer is allocated.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
        static_cast<std::uint64_t>(status.st_size) <= limit) {
        std::vector<std::uint8_t> content(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        // Reads until the stat size is filled. EINTR retries, while end of file or an error stops
        // early and the resize keeps only what arrived, so a file that shrank gives fewer bytes.
        // Bytes beyond the stat size are never read.
        while (done < content.size()) {
            const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        content.resize(done);
        bytes = std::move(content);
    }
    ::close(fd);
    return bytes;
}

} // namespace

std::shared_ptr<const BitmapImage> PngDecoder::decodeFile(const std::filesystem::path& path) {
    const auto bytes = readRegularFile(path, maximumFileBytes);
    if (!bytes) return nullptr;
    return decodeData(*bytes);
}

std::shared_ptr<const BitmapImage> PngDecoder::decodeData(std::span<const std::uint8_t> bytes) {
    // The preflight runs before libpng sees the bytes, so a lying chunk length or an oversized
    // picture is refused before libpng allocates anything.
    if (!PngPreflight::check(bytes, maximumPixels)) return nullptr;
    png_image image;
    // The simplified API needs a zeroed png_image with its version set before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return nullptr;
    }
    return finishRead(image);
}

} // namespace platform
