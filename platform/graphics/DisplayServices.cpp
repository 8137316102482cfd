/*
 * Reads displays from the current desktop's window server: bounds, or captures from
 * DisplayImage::take(), either composed fully at once with createBitmap() or handed back to be
 * composed lazily.
 */
#include "platform/graphics/DisplayServices.h"

#include "platform/desktop/Desktop.h"

namespace platform {

Rect displayBounds(DisplayId display) {
    const auto screen = Desktop::current()->windowServer().screen(display);
    return screen ? screen->bounds : Rect();
}

std::shared_ptr<const BitmapImage> displayCreateImage(DisplayId display) {
    const auto capture = DisplayImage::take(display);
    if (!capture) return nullptr;
    return capture->createBitmap();
}

std::shared_ptr<const DisplayImage> displayCreateLazyImage(DisplayId display) { return DisplayImage::take(display); }

} // namespace platform
