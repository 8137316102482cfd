#include "framework/display/windowset/FullScreenFrame.h"

namespace velmora {

platform::Rect fullScreenFrame(const platform::Rect& screenFrame, const std::optional<platform::Size>& maxSize) {
    if (!maxSize) return screenFrame;
    // Areas only: a wide but low screen can get a window higher than itself.
    const double screenArea = screenFrame.size.width * screenFrame.size.height;
    const double maxArea = maxSize->width * maxSize->height;
    if (screenArea > maxArea) return platform::Rect(screenFrame.origin, *maxSize);
    return screenFrame;
}

} // namespace velmora
