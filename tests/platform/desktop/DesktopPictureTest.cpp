// Built-in slide looks: drawn on demand and not kept for every slide a long show went through.
#include "platform/desktop/DesktopPicture.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

TEST(DesktopPictureTest, ASlideShownIsDrawnOnceForItsWindowUpdates) {
    const auto shown = DesktopPicture::slide(7);
    EXPECT_EQ(DesktopPicture::slide(7).image(), shown.image());
    EXPECT_EQ(shown.description(), "slide 7");
}

TEST(DesktopPictureTest, PicturesOfSlidesLongGoneAreReleased) {
    const std::weak_ptr<const BitmapImage> first = DesktopPicture::slide(1).image();
    EXPECT_FALSE(first.expired());
    for (int number = 2; number <= 200; ++number) DesktopPicture::slide(number);
    EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace platform
