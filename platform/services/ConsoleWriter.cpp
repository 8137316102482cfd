#include "platform/services/ConsoleWriter.h"

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// Shared by every console writer: a line longer than the pipe buffer may need several write
// calls, and no other record may slip in between them.
std::mutex& consoleMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

} // namespace

ConsoleWriter::ConsoleWriter(int descriptor) : descriptor_(descriptor) {}

void ConsoleWriter::write(LogFacilityLevel level, const std::string& message) {
    std::string line;
    line.reserve(message.size() + 16);
    line += '[';
    line += levelName(level);
    line += "] ";
    line += message;
    line += '\n';

    std::lock_guard lock(consoleMutex());
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere to report a console failure
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace platform
