// The lazy capture against the full one: every pixel, read one at a time or through a filter
// image, must be the one the full composition gives.
#include "platform/graphics/DisplayImage.h"

#include "platform/graphics/DisplayServices.h"
#include "platform/graphics/FilterContext.h"
#include "tests/platform/graphics/DesktopFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

// A picture whose every pixel differs from its neighbours, some of them translucent, so a
// stretch or a blend that picks the wrong source pixel shows.
std::shared_ptr<const BitmapImage> noise(std::size_t width, std::size_t height, unsigned seed) {
    // The pixel buffer starts transparent, and every pixel is set in the loop below.
    auto image = std::make_shared<BitmapImage>(width, height);
    unsigned state = seed;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            // The state is advanced once per pixel, so equal seeds always give equal pictures.
            state = state * 1103515245u + 12345u;
            // About one pixel in three takes a byte of the state as its alpha; the rest are
            // opaque.
            const auto alpha = static_cast<std::uint8_t>((state >> 24) % 3 == 0 ? (state >> 8) & 0xff : 255);
            // Each channel is scaled by alpha / 255, so it never exceeds alpha, as premultiplied
            // pixels require.
            auto premultiplied = [&](unsigned v) { return static_cast<std::uint8_t>((v & 0xff) * alpha / 255); };
            image->setPixel(x, y, {premultiplied(state >> 16), premultiplied(state >> 12), premultiplied(state >> 4), alpha});
        }
    return image;
}

class DisplayImageTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A main screen, a scaled one to its right and a fractionally scaled one below.
        desktop->windowServer().addScreen({1, Rect(0, 0, 64, 40), 1});
        // Screen 2 is shifted 8 points up from screen 1 and has scale 2; screen 3 has scale 1.5.
        desktop->windowServer().addScreen({2, Rect(64, -8, 30, 24), 2});
        desktop->windowServer().addScreen({3, Rect(0, 40, 50, 30), 1.5});
        // Back to front: each is added in front of the ones before.
        addWindow(100, Rect(-10, -5, 200, 120), "wallpaper", DesktopPicture::bitmap(noise(7, 5, 1)));
        addWindow(101, Rect(5, 3, 40, 50), "stretched", DesktopPicture::bitmap(noise(13, 17, 2)));
        addWindow(102, Rect(20, 10, 60, 15), "faded picture", DesktopPicture::bitmap(noise(90, 11, 3)), 0, true, 0.4);
        addWindow(103, Rect(30, 0, 45, 45), "translucent colour", DesktopPicture::solid({200, 40, 90, 120}));
        addWindow(104, Rect(10, 20, 70, 35), "faded colour", DesktopPicture::solid(Rgba::opaque(10, 220, 130)), 0,
                  true, 0.75);
        // Off screen, then fully transparent: neither may show in any capture.
        addWindow(105, Rect(0, 0, 100, 100), "hidden", DesktopPicture::solid(Rgba::opaque(255, 0, 0)), 0, false);
        // Spans x 60 to 69, so it crosses the edge between screens 1 and 2.
        addWindow(106, Rect(60, -4, 9, 50), "straddling", DesktopPicture::bitmap(noise(3, 40, 4)));
        // Fractional bounds on layer 3, which fall partly on the 1.5-scale screen.
        addWindow(107, Rect(12, 44, 17.3, 9.7), "fractional", DesktopPicture::bitmap(noise(5, 6, 5)), 3);
        addWindow(108, Rect(40, 30, 20, 20), "invisible", DesktopPicture::solid(Rgba::opaque(0, 255, 0)), 0, true, 0);
    }
};

TEST_F(DisplayImageTest, EveryPixelIsTheFullCapturesOnEveryScreen) {
    for (DisplayId display : {1u, 2u, 3u}) {
        SCOPED_TRACE(display);
        const auto full = displayCreateImage(display);
        const auto lazy = displayCreateLazyImage(display);
        ASSERT_NE(full, nullptr);
        ASSERT_NE(lazy, nullptr);
        ASSERT_EQ(lazy->width(), full->width());
        ASSERT_EQ(lazy->height(), full->height());
        EXPECT_EQ(lazy->bytesPerRow(), full->bytesPerRow());
        EXPECT_EQ(lazy->bitsPerComponent, BitmapImage::bitsPerComponent);

        // Every mismatch is counted, but only the first five are reported, through the
        // post-increment.
        std::size_t differing = 0;
        for (std::size_t y = 0; y < full->height(); ++y)
            for (std::size_t x = 0; x < full->width(); ++x)
                if (!(lazy->pixel(x, y) == full->pixel(x, y)) && differing++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
        EXPECT_EQ(differing, 0u);

        const auto materialised = lazy->bitmap();
        ASSERT_NE(materialised, nullptr);
        ASSERT_EQ(materialised->bytesPerRow(), full->bytesPerRow());
        EXPECT_EQ(std::memcmp(materialised->data(), full->data(), full->height() * full->bytesPerRow()), 0);
        // A second bitmap() call must return the same pointer rather than compose again.
        EXPECT_EQ(lazy->bitmap(), materialised) << "composed once";
    }
}

TEST_F(DisplayImageTest, FilterImageRendersLikeTheFullCaptures) {
    const auto full = displayCreateImage(2);
    const auto lazy = displayCreateLazyImage(2);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(lazy, nullptr);
    const FilterImage fromLazy(lazy);
    const FilterImage fromFull(full);
    EXPECT_EQ(fromLazy.extent(), fromFull.extent());

    // The first column scaled to another height, as the screenshot comparison reads it, and a
    // crop of the middle.
    const double height = static_cast<double>(full->height());
    // Takes the first column and scales it vertically to 77 pixels tall.
    const auto column = [&](const FilterImage& image) {
        return image.croppedTo(Rect(0, 0, 1, height)).transformedBy(AffineTransform::makeScale(1, 77 / height));
    };
    const FilterContext context;
    // Each entry renders a lazy and a full filter image into the same area, and the results must
    // match byte for byte.
    for (const auto& [lazyImage, fullImage, area] :
         {std::tuple{column(fromLazy), column(fromFull), Rect(0, 0, 1, 77)},
          std::tuple{fromLazy.croppedTo(Rect(7, 9, 30, 20)), fromFull.croppedTo(Rect(7, 9, 30, 20)), Rect(0, 0, 60, 48)}}) {
        const auto a = context.createImage(lazyImage, area);
        const auto b = context.createImage(fullImage, area);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->bytesPerRow(), b->bytesPerRow());
        EXPECT_EQ(std::memcmp(a->data(), b->data(), a->height() * a->bytesPerRow()), 0);
    }
    // Samples just left of and just above the extent are transparent.
    EXPECT_EQ(fromLazy.sample({-1, 0}).a, 0) << "transparent outside";
    EXPECT_EQ(fromLazy.sample({0, height}).a, 0);
}

TEST_F(DisplayImageTest, ShowsTheDesktopAsItWasWhenTaken) {
    const auto before = displayCreateLazyImage(1);
    ASSERT_NE(before, nullptr);
    const Rgba pixel = before->pixel(3, 3);
    // Added after the capture, and covering the whole of screen 1.
    addWindow(200, Rect(0, 0, 64, 40), "cover", DesktopPicture::solid(Rgba::opaque(1, 2, 3)));
    // The earlier capture, read pixel by pixel or as a bitmap, still shows the desktop as it was.
    EXPECT_EQ(before->pixel(3, 3), pixel);
    EXPECT_EQ(before->bitmap()->pixel(3, 3), pixel);
    // A new capture does show the cover's colour.
    EXPECT_EQ(displayCreateLazyImage(1)->pixel(3, 3), Rgba::opaque(1, 2, 3));
}

TEST_F(DisplayImageTest, NoneForAnUnknownDisplayOrOneWithoutPixels) {
    // A screen of zero width has no pixels to capture.
    desktop->windowServer().addScreen({9, Rect(200, 0, 0, 10), 1});
    EXPECT_EQ(displayCreateLazyImage(42), nullptr);
    EXPECT_EQ(displayCreateLazyImage(9), nullptr);
    EXPECT_EQ(displayCreateImage(9), nullptr);
}

} // namespace
} // namespace platform
