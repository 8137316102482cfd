#pragma once
// The frame of a new poll or presenter window on a screen: the screen's frame, or the screen's
// origin with the maximum size when the screen's area is strictly larger than the maximum's.
#include "platform/graphics/Rect.h"

#include <optional>

namespace velmora {

platform::Rect fullScreenFrame(const platform::Rect& screenFrame, const std::optional<platform::Size>& maxSize);

} // namespace velmora
