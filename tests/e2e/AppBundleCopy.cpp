/*
 * Implements the bundle copy used by end-to-end tests. The constructor makes a temporary folder,
 * copies the executable, links Frameworks and Resources back to the build, and rewrites Info.plist
 * with string edits. Processes are found by scanning /proc for a command line whose first part is
 * exactly this copy's executable path. Optionally, tasks that share their parent's address space
 * are skipped. The destructor kills every process it finds through a pidfd before removing the
 * folder. The other methods split the found processes into main instances and observers, or poll
 * them until a condition holds.
 */
#include "tests/e2e/AppBundleCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmora::e2e {

namespace fs = std::filesystem;

namespace {

// Yields an empty string when the file cannot be opened, as happens for a /proc entry whose
// process has just gone.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program and arguments of the process at /proc/<pid>; empty for a zombie (it has ended).
std::vector<std::string> commandLineOf(const fs::path& procEntry) {
    std::vector<std::string> parts;
    std::stringstream stream(readFile(procEntry / "cmdline"));
    // Arguments are separated by NUL bytes; the final NUL does not yield an empty extra part
    // because getline then fails at end of input.
    for (std::string part; std::getline(stream, part, '\0');) parts.push_back(part);
    return parts;
}

// True for a task that shares its parent's memory: a sanitizer's helper (LeakSanitizer's tracer at
// exit) or a child of posix_spawn that has not run its program yet. Either shows the parent's
// program and arguments without being an instance of its own.
bool sharesParentMemory(const fs::path& procEntry, pid_t pid) {
    const auto stat = readFile(procEntry / "stat");
    // The command name in parentheses may itself contain ')' or spaces, so the last ')' marks
    // where the state and parent-id fields begin.
    const auto end = stat.rfind(')');
    if (end == std::string::npos) return false;
    std::istringstream fields(stat.substr(end + 1));
    std::string state;
    pid_t parent = 0;
    // A parent of 0 or 1 (no parent, or init) is never treated as sharing memory.
    if (!(fields >> state >> parent) || parent <= 1) return false;
    // kcmp with KCMP_VM returns 0 only when both tasks use the same address space; a failed call
    // returns -1 and counts as not shared.
    return ::syscall(SYS_kcmp, pid, parent, KCMP_VM, 0, 0) == 0;
}

// Every live process running `program`; with `instancesOnly`, not the tasks that share their
// parent's memory.
std::vector<AppBundleCopy::Process> processesRunning(const std::string& program, bool instancesOnly) {
    std::vector<AppBundleCopy::Process> found;
    std::error_code error;
    // The error-code overload never throws; if /proc cannot be read, the result is simply empty.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        // Only all-digit names under /proc are processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        auto parts = commandLineOf(entry.path());
        if (parts.empty() || parts.front() != program) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (instancesOnly && sharesParentMemory(entry.path(), pid)) continue;
        // Stores the arguments without the program path.
        found.push_back({pid, {parts.begin() + 1, parts.end()}});
    }
    return found;
}

std::string programOf(pid_t pid) {
    auto parts = commandLineOf(fs::path("/proc") / std::to_string(pid));
    // An empty string means the process has ended or cannot be read.
    return parts.empty() ? std::string() : parts.front();
}

// The Info.plist with the text after <key>CFBundleIdentifier</key> extended by `suffix`.
std::string withIdentifierSuffix(std::string plist, const std::string& suffix, std::string& identifier) {
    const std::string key = "<key>CFBundleIdentifier</key>";
    auto keyAt = plist.find(key);
    // Takes the first <string> after the key. If the key is missing, find from npos also yields
    // npos, so the check below covers both cases.
    auto open = plist.find("<string>", keyAt);
    auto close = plist.find("</string>", open);
    if (keyAt == std::string::npos || open == std::string::npos || close == std::string::npos)
        throw std::runtime_error("Info.plist without CFBundleIdentifier");
    open += std::string("<string>").size();
    // For a value of "app.id" and suffix ".t1", both `identifier` and the plist become
    // "app.id.t1".
    identifier = plist.substr(open, close - open) + suffix;
    plist.replace(open, close - open, identifier);
    return plist;
}

// The Info.plist with the text value of `key` set to `value` (added when the key is missing).
// Values are plain test settings: no XML escaping is needed for them.
std::string withInfoString(std::string plist, const std::string& key, const std::string& value) {
    const std::string keyTag = "<key>" + key + "</key>";
    const auto keyAt = plist.find(keyTag);
    // A missing key is added just before the last </dict>, which is the top-level dictionary's
    // end.
    if (keyAt == std::string::npos) {
        const auto end = plist.rfind("</dict>");
        if (end == std::string::npos) throw std::runtime_error("Info.plist without a dictionary");
        plist.insert(end, "  " + keyTag + "\n  <string>" + value + "</string>\n");
        return plist;
    }
    const auto open = plist.find("<string>", keyAt);
    const auto empty = plist.find("<string/>", keyAt);
    const auto next = plist.find("<key>", keyAt + keyTag.size());
    // The empty form <string/> is used only if it comes before the next key and before any
    // <string>, so a later key's value is never taken. If there is no next key, `next` is npos and
    // this test passes.
    if (empty != std::string::npos && empty < next && (open == std::string::npos || empty < open)) {
        plist.replace(empty, std::string("<string/>").size(), "<string>" + value + "</string>");
        return plist;
    }
    const auto close = plist.find("</string>", open);
    // open > next means the first <string> belongs to a later key, so this key has no text value
    // of its own.
    if (open == std::string::npos || close == std::string::npos || open > next)
        throw std::runtime_error("Info.plist: " + key + " is not a text value");
    const auto start = open + std::string("<string>").size();
    plist.replace(start, close - start, value);
    return plist;
}

} // namespace

fs::path AppBundleCopy::buildDirectory() {
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    if (!dir) throw std::runtime_error("VELMORA_BUILD_DIR is not set");
    return dir;
}

AppBundleCopy::AppBundleCopy(const std::string& suffix, const std::map<std::string, std::string>& infoStrings) {
    const fs::path original = buildDirectory() / "Velmora.app" / "Contents";
    // mkdtemp fills in the XXXXXX in place, so `pattern` then holds the folder it created.
    std::string pattern = (fs::temp_directory_path() / "velmora-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;

    const fs::path contents = folder_ / "Velmora.app" / "Contents";
    fs::create_directories(contents / "MacOS");
    // The executable is a real copy, so the /proc scan can tell this copy's processes apart by
    // path, and replacing the file never touches the build.
    fs::copy_file(original / "MacOS" / "velmora_mac_app", contents / "MacOS" / "velmora_mac_app");
    fs::create_directory_symlink(original / "Frameworks", contents / "Frameworks");
    fs::create_directory_symlink(original / "Resources", contents / "Resources");
    auto plist = withIdentifierSuffix(readFile(original / "Info.plist"), suffix, identifier_);
    // Applied one at a time, in the map's key order.
    for (const auto& [key, value] : infoStrings) plist = withInfoString(std::move(plist), key, value);
    std::ofstream(contents / "Info.plist") << plist;
}

AppBundleCopy::~AppBundleCopy() {
    // Only processes of this copy's executable (none but this test's instances and the observers
    // they started can run it), each through a pidfd taken before its program is checked again:
    // a pid that ended and was reused since the scan is never signalled.
    const auto program = executable().string();
    // instancesOnly is false here, so helper tasks that share an instance's memory are killed as
    // well.
    for (const auto& process : processesRunning(program, false)) {
        // pidfd_open fails for a process that has already ended; there is nothing to signal then.
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
        if (fd < 0) continue;
        if (programOf(process.pid) == program) ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
        ::close(fd);
    }
    std::error_code ignored;
    // Errors are ignored so that the destructor never throws.
    fs::remove_all(folder_, ignored);
}

fs::path AppBundleCopy::executable() const {
    return folder_ / "Velmora.app" / "Contents" / "MacOS" / "velmora_mac_app";
}

void AppBundleCopy::stageNewExecutable() const {
    const fs::path original = buildDirectory() / "Velmora.app" / "Contents" / "MacOS" / "velmora_mac_app";
    // Staged at "<executable>.new", replacing any earlier staged file.
    fs::copy_file(original, executable().string() + ".new", fs::copy_options::overwrite_existing);
}

void AppBundleCopy::replaceExecutable() const {
    const fs::path staged = executable().string() + ".new";
    if (!fs::exists(staged)) stageNewExecutable();
    // Both paths are in the same folder, so rename swaps the file in one step and running
    // instances keep the old one.
    fs::rename(staged, executable());
}

std::string AppBundleCopy::stderrOf(const std::string& name) const {
    // Empty while the instance has written nothing or has not created the file.
    std::ifstream in(stderrPath(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace velmora::e2e

namespace velmora::e2e {

std::vector<AppBundleCopy::Process> AppBundleCopy::processes() const {
    // Leaves out helper tasks that share memory with an instance.
    return processesRunning(executable().string(), true);
}

namespace {

bool runsAsObserver(const AppBundleCopy::Process& process) {
    // A process is an observer only if one of its arguments is exactly "--observerMode".
    return std::find(process.arguments.begin(), process.arguments.end(), "--observerMode") != process.arguments.end();
}

} // namespace

std::vector<pid_t> AppBundleCopy::mainInstances() const {
    std::vector<pid_t> found;
    for (const auto& process : processes())
        if (!runsAsObserver(process)) found.push_back(process.pid);
    return found;
}

std::vector<pid_t> AppBundleCopy::observers() const {
    std::vector<pid_t> found;
    for (const auto& process : processes())
        if (runsAsObserver(process)) found.push_back(process.pid);
    return found;
}

bool AppBundleCopy::watchProcesses(std::chrono::milliseconds limit, const std::function<bool()>& done,
                                   std::size_t most) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The count is checked before `done`, so a chain of launches fails the call even when
        // `done` already holds. `done` is checked before the deadline, so it gets a last look when
        // time runs out.
        const auto running = processes().size();
        EXPECT_LE(running, most) << "a chain of launches";
        if (running > most) return false;
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::map<std::string, std::string> AppBundleCopy::environment(const std::string& scenario) const {
    // All paths lie inside this copy's own folder, so settings and saved state never leak between
    // copies; the subfolders are not created here.
    return {{"XDG_CONFIG_HOME", (folder_ / "config").string()},
            {"XDG_STATE_HOME", (folder_ / "state").string()},
            {"VELMORA_DESKTOP", scenario},
            {"VELMORA_LOG_LEVEL", "debug"}};
}

} // namespace velmora::e2e
