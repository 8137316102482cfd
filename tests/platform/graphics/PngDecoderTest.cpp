#include "platform/graphics/PngDecoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {
namespace {

// A 2x1 PNG: opaque red, then white at 50% straight alpha.
std::vector<std::uint8_t> encodedSample() {
    const std::uint8_t pixels[] = {255, 0, 0, 255, 255, 255, 255, 128};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr));
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr));
    bytes.resize(size);
    return bytes;
}

TEST(PngDecoderTest, DecodesBytesToPremultipliedRgba) {
    auto image = PngDecoder::decodeData(encodedSample());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 2u);
    EXPECT_EQ(image->height(), 1u);
    EXPECT_EQ(image->pixel(0, 0), Rgba::opaque(255, 0, 0));
    EXPECT_EQ(image->pixel(1, 0), (Rgba{128, 128, 128, 128}));
}

TEST(PngDecoderTest, DecodesFiles) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "velmora-png-decoder-test.png";
    const auto bytes = encodedSample();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    auto image = PngDecoder::decodeFile(path);
    std::filesystem::remove(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(0, 0), Rgba::opaque(255, 0, 0));
}

TEST(PngDecoderTest, InvalidInputGivesNone) {
    auto bytes = encodedSample();
    EXPECT_EQ(PngDecoder::decodeData({}), nullptr);
    EXPECT_EQ(PngDecoder::decodeData(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}), nullptr);
    bytes.resize(bytes.size() / 2);
    EXPECT_EQ(PngDecoder::decodeData(bytes), nullptr);
    EXPECT_EQ(PngDecoder::decodeFile("/nonexistent/velmora.png"), nullptr);
}

} // namespace
} // namespace platform
