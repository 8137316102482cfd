#include "platform/graphics/PngDecoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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

std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The sample with another size in its header, the header's CRC made right again, so that only
// the size can be the reason for a refusal.
std::vector<std::uint8_t> sampleClaiming(std::uint32_t width, std::uint32_t height) {
    auto bytes = encodedSample();
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    putBigEndian(bytes, 29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
    return bytes;
}

// The process's peak resident memory so far, in KiB.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each of these would make the decoder or libpng allocate far more than the input holds; they
// are refused before anything is allocated for them (libpng alone would also refuse them, but
// only after the 64 MB picture of a 4000x4000 claim was allocated and written). The test runs in
// a process of its own, so its peak memory starts small.
TEST(PngDecoderTest, RefusesBytesClaimingMoreThanTheyHold) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        // 63 bytes: a 1x1 RGBA header, then a zTXt chunk whose length claims 2,052,348,020 bytes.
        {"a chunk longer than the bytes left",
         fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4897a5458747a54587449444154789c"
                 "63389162d40000053501df73623de3db")},
        {"more pixels than the cap", sampleClaiming(8193, 4096)},
        {"image data too short for the picture", sampleClaiming(4000, 4000)},
    };
    const long peakBefore = peakResidentKiB();
    for (const Case& c : cases) EXPECT_EQ(PngDecoder::decodeData(c.bytes), nullptr) << c.what;
    EXPECT_LT(peakResidentKiB() - peakBefore, 16 * 1024) << "the refused pictures were allocated";
    ASSERT_NE(PngDecoder::decodeData(sampleClaiming(2, 1)), nullptr) << "the CRC repair keeps a valid picture valid";
}

TEST(PngDecoderTest, RefusesFilesThatAreNotRegular) {
    const auto fifo = std::filesystem::path(::testing::TempDir()) / "velmora-png-decoder-fifo.png";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(PngDecoder::decodeFile(fifo), nullptr);  // refused, not waited on for a writer
    std::filesystem::remove(fifo);
    EXPECT_EQ(PngDecoder::decodeFile(::testing::TempDir()), nullptr);
}

} // namespace
} // namespace platform
