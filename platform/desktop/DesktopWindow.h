#pragma once
// One window on the desktop's window server, ours or another application's: what the window
// list reports about it ("kCGWindow..." values) and what it shows. A plain value; any thread.
#include "platform/desktop/DesktopPicture.h"
#include "platform/graphics/Rect.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct DesktopWindow {
    std::uint32_t number = 0;          // window number; the server assigns one when 0
    pid_t ownerPid = 0;
    std::string ownerName;
    Rect bounds;                       // points, global display space (y down)
    std::int64_t layer = 0;            // higher layers lie in front of lower ones
    std::optional<std::string> name;   // the title; none when the server withholds it
    bool onScreen = true;
    double alpha = 1;
    DesktopPicture picture;
    std::string content;               // what it shows, for the trace ("slide 2", "poll page https://...")
};

} // namespace platform
