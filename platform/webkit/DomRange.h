#pragma once
// A range of a page's text, as character offsets into the frame's text. Plain value.
#include <cstddef>

namespace platform {

struct DomRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool collapsed() const { return start == end; }
    bool operator==(const DomRange&) const = default;
};

// Which side of a line break a collapsed selection sits on.
enum class SelectionAffinity { upstream, downstream };

} // namespace platform
