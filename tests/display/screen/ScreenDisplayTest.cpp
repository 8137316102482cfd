// A screen's image is composed only where it is read, yet measures, draws and compares exactly
// like the full capture of the screen.
#include "framework/display/screen/ScreenDisplay.h"

#include "framework/display/ImageComparer.h"
#include "framework/display/PixelDataExtractor.h"
#include "platform/desktop/Desktop.h"
#include "platform/graphics/DisplayServices.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A single screen, 4, measures 90 by 60 at scale 2. Three windows overlap it: a full presenter
// view, a slide at alpha 0.6 that hangs off the left edge, and a translucent solid. Composing the
// image therefore involves clipping and blending.
class ScreenDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop->windowServer().addScreen({4, platform::Rect(0, 0, 90, 60), 2});
        platform::Desktop::install(desktop);
        addWindow(platform::Rect(0, 0, 90, 60), platform::DesktopPicture::presenterView(), 1);
        addWindow(platform::Rect(-5, 10, 40, 33), platform::DesktopPicture::slide(2), 0.6);
        addWindow(platform::Rect(0, 25, 12, 7), platform::DesktopPicture::solid({10, 200, 30, 100}), 1);
    }
    void TearDown() override { platform::Desktop::install(nullptr); }

    void addWindow(platform::Rect bounds, platform::DesktopPicture picture, double alpha) {
        platform::DesktopWindow window;
        window.bounds = bounds;
        window.picture = std::move(picture);
        window.alpha = alpha;
        desktop->windowServer().addWindow(window);
    }

    std::shared_ptr<platform::Desktop> desktop = platform::Desktop::make();
};

// The lazily composed image must agree with displayCreateImage(4) in geometry, in extracted pixels
// and in comparison scores taken in both directions.
TEST_F(ScreenDisplayTest, ImageMeasuresDrawsAndComparesLikeTheFullCapture) {
    const auto screens = ScreenDisplay::screens();
    ASSERT_EQ(screens.size(), 1u);
    const auto image = screens.front()->image();
    const auto full = BitmapImageAdapter::make(platform::displayCreateImage(4));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(image->width(), full->width());
    EXPECT_EQ(image->height(), full->height());
    EXPECT_EQ(image->bytesPerRow(), full->bytesPerRow());
    EXPECT_EQ(image->bitsPerComponent(), full->bitsPerComponent());

    const PixelDataExtractor extractor;
    EXPECT_EQ(extractor.extract(*image), extractor.extract(*full)) << "drawing composes the whole capture";

    // Against the full capture of another moment and against a picture of another height.
    const auto reference = BitmapImageAdapter::make(platform::DesktopPicture::presenterView().image());
    // A grey three-pixel column is added after the image was taken. Since the image still compares
    // like the earlier full capture, it keeps the content from the moment image() was called.
    addWindow(platform::Rect(0, 0, 3, 60), platform::DesktopPicture::solid(platform::Rgba::opaque(90, 90, 90)), 1);
    const auto later = BitmapImageAdapter::make(platform::displayCreateImage(4));
    const ImageComparer comparer;
    for (const auto& other : {reference, later}) {
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(comparer.compareImage(*image, *other), comparer.compareImage(*full, *other));
        EXPECT_EQ(comparer.compareImage(*other, *image), comparer.compareImage(*other, *full));
    }
    EXPECT_GT(comparer.compareImage(*image, *later), 0) << "the later window changed the first column";
}

// The screen object outlives its desktop; once another desktop is installed, image() returns null
// instead of a capture.
TEST_F(ScreenDisplayTest, NoImageOfAScreenThatIsGone) {
    const auto screens = ScreenDisplay::screens();
    ASSERT_EQ(screens.size(), 1u);
    platform::Desktop::install(platform::Desktop::make());
    EXPECT_EQ(screens.front()->image(), nullptr);
}

} // namespace
} // namespace velmora
