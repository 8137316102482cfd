#pragma once
// What the end-to-end tests wait for in an instance's trace, and how long they wait.
#include <chrono>
#include <exception>
#include <string>
#include <sys/types.h>

namespace velmora::e2e {

inline constexpr std::chrono::seconds startTimeout{60};  // sanitizer builds start slowly
inline constexpr std::chrono::seconds exitTimeout{30};
inline const std::string helperEnabled = "banner: posted \"Helper Enabled\"";

// The process identifier in a trace line "... (pid N) ..."; -1 when the line names none.
inline pid_t pidInTraceLine(const std::string& line) {
    const auto open = line.find("(pid ");
    if (open == std::string::npos) return -1;
    try {
        return static_cast<pid_t>(std::stol(line.substr(open + 5)));
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace velmora::e2e
