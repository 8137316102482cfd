#pragma once
// Keeps the process trace's lines in memory (and off standard output) for one test.
#include "platform/desktop/Trace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

class TraceCapture {
public:
    TraceCapture() {
        Trace::shared().setSink([](const std::string&) {});
        Trace::shared().clearCaptured();
        Trace::shared().setCapturing(true);
    }
    ~TraceCapture() {
        Trace::shared().setCapturing(false);
        Trace::shared().clearCaptured();
        Trace::shared().setSink(nullptr);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines() const { return Trace::shared().capturedLines(); }
    // Whether some line ends with "<category>: <text>".
    bool contains(const std::string& categoryAndText) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const std::string& line) {
            return line.size() >= categoryAndText.size() &&
                   line.compare(line.size() - categoryAndText.size(), categoryAndText.size(), categoryAndText) == 0;
        });
    }
};

}  // namespace platform
