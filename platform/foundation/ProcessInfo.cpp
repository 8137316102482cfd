/*
 * Reads the command line once, when the singleton is built, into a mutex-guarded list that
 * setArguments() can replace. The identifier and the environment are read from the system on each
 * call.
 */
#include "platform/foundation/ProcessInfo.h"

#include "platform/foundation/AtomicFile.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace platform {

struct ProcessInfo::State {
    std::mutex mutex;
    std::vector<std::string> arguments;
};

namespace {

std::vector<std::string> commandLine() {
    std::vector<std::string> arguments;
    auto contents = file::read("/proc/self/cmdline");
    // An unreadable file gives an empty list.
    if (!contents) return arguments;
    // NUL-terminated arguments, one after another; an empty argument is kept.
    std::size_t start = 0;
    while (start < contents->size()) {
        auto end = contents->find('\0', start);
        if (end == std::string::npos) end = contents->size();
        arguments.push_back(contents->substr(start, end - start));
        // For "prog\0-v\0\0x\0" this gives prog, -v, an empty argument and x. The final NUL ends
        // the loop without adding another empty argument.
        start = end + 1;
    }
    return arguments;
}

} // namespace

ProcessInfo::ProcessInfo() : state_(new State) {
    state_->arguments = commandLine();
}

ProcessInfo& ProcessInfo::processInfo() {
    static auto* instance = new ProcessInfo; // never destroyed: read from any thread until exit
    return *instance;
}

std::vector<std::string> ProcessInfo::arguments() const {
    std::lock_guard lock(state_->mutex);
    // Returned as a copy, so a caller never sees a setArguments() half done.
    return state_->arguments;
}

void ProcessInfo::setArguments(std::vector<std::string> arguments) {
    std::lock_guard lock(state_->mutex);
    state_->arguments = std::move(arguments);
}

int ProcessInfo::processIdentifier() const {
    return static_cast<int>(::getpid());
}

std::optional<std::string> ProcessInfo::environment(const std::string& name) const {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

} // namespace platform
