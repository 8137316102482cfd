/*
 * Launches application bundles as child processes and sends http and https URLs to the desktop's
 * browser. launchApplication checks the URL, the bundle and the executable in turn, each failure
 * filling the optional error in the POSIX domain. Unless newInstance is set, it returns a running
 * instance with the same bundle identifier. Otherwise spawnProcess starts the child, and the
 * launch is traced and registered.
 */
#include "platform/appkit/Workspace.h"

#include "platform/appkit/LaunchTurn.h"
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/foundation/Bundle.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// The process environment, copied for the child.
extern char** environ;

namespace platform {

namespace {

constexpr const char* posixErrorDomain = "NSPOSIXErrorDomain";

// With a null error pointer the failure is only signalled by the caller's return value.
void fail(std::optional<Error>* error, int code, const std::string& description) {
    if (error) *error = Error(posixErrorDomain, code, Dictionary{{NSLocalizedDescriptionKey, Value(description)}});
}

// "/Applications/X.app" gives "X.app"; a path without a slash is returned whole, and one ending in
// a slash gives "".
std::string bundleName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Starts `executable` in a session of its own with default signal handling and an empty signal
// mask, whatever this process has set up. Returns the child's identifier or an errno value.
pid_t spawnProcess(const std::string& executable, const std::vector<std::string>& arguments, int* errorCode) {
    // argv is the executable path, then the arguments, then a null terminator, hence two extra
    // slots; const_cast fits posix_spawn's char* parameters.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // POSIX_SPAWN_SETSIGDEF resets only the signals in this set, so only these five go back to
    // default handling.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signalNumber);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags posix_spawn ignores the mask and defaults set above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // This process's environment, naming this process as the launcher: the new one can then tell
    // that its launcher has ended, even when that happens before it looks.
    const std::string launcherPrefix = std::string(LaunchTurn::launcherVariable) + "=";
    // The value is "<pid>-<start time>", with 0 when processStartTime gives none.
    const std::string launcher = launcherPrefix + std::to_string(::getpid()) + "-" +
                                 std::to_string(processStartTime(::getpid()).value_or(0));
    std::vector<char*> environment;
    // Any inherited launcher variable is dropped, so the child sees only the one naming this
    // process.
    for (char** variable = environ; variable && *variable; ++variable)
        if (std::string_view(*variable).substr(0, launcherPrefix.size()) != launcherPrefix) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(launcher.c_str()));
    environment.push_back(nullptr);

    pid_t pid = 0;
    const int result =
        ::posix_spawn(&pid, executable.c_str(), nullptr, &attributes, argv.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number rather than setting errno; 0 is returned as the pid on
    // failure.
    if (result != 0) {
        *errorCode = result;
        return 0;
    }
    return pid;
}

} // namespace

Workspace& Workspace::shared() {
    // Made on first call and never deleted, so it stays usable during static destruction.
    static auto* workspace = new Workspace;
    return *workspace;
}

std::shared_ptr<RunningApplication> Workspace::launchApplication(const Url& bundleURL, LaunchOptions options,
                                                                 const std::vector<std::string>& arguments,
                                                                 std::optional<Error>* error) {
    // Cleared first so that a success leaves no error.
    if (error) error->reset();
    if (!bundleURL.isFileUrl()) {
        fail(error, EINVAL, "The application URL " + bundleURL.absoluteString() + " is not a file URL.");
        return nullptr;
    }
    const auto bundle = Bundle::withPath(bundleURL.path());
    // A missing bundle and a bundle that is not an application both report ENOENT.
    if (!bundle || bundle->kind() != Bundle::Kind::application) {
        fail(error, ENOENT, "The application " + bundleURL.path() + " does not exist.");
        return nullptr;
    }
    const auto executable = bundle->executablePath();
    if (!executable || ::access(executable->c_str(), X_OK) != 0) {
        fail(error, ENOEXEC, "The application " + bundle->path() + " has no executable.");
        return nullptr;
    }
    const auto identifier = bundle->identifier();

    // A bundle with no identifier is always started anew. With hide set, a running instance is
    // returned without being activated.
    if (!options.newInstance && identifier) {
        const auto running = RunningApplication::runningApplications(*identifier);
        if (!running.empty()) {
            if (!options.hide) running.front()->activate(RunningApplication::activateIgnoringOtherApps);
            return running.front();
        }
    }

    int errorCode = 0;
    const pid_t pid = spawnProcess(*executable, arguments, &errorCode);
    if (pid <= 0) {
        fail(error, errorCode, "The application " + bundle->path() + " could not be started: " + std::strerror(errorCode));
        return nullptr;
    }
    // For example "launched X.app (pid 123) -v, hidden".
    std::string text = "launched " + bundleName(bundle->path()) + " (pid " + std::to_string(pid) + ")";
    for (const auto& argument : arguments) text += " " + argument;
    if (options.hide) text += ", hidden";
    Trace::shared().emit("app", text);
    // The child is registered by pid, identifier (possibly none) and bundle path.
    return RunningApplicationRegistry::forLaunchedChild(pid, identifier, bundle->path());
}

bool Workspace::open(const Url& url) {
    // Only web pages have somewhere to go: the desktop has a browser and nothing else.
    if (url.scheme() != "http" && url.scheme() != "https") return false;
    Desktop::current()->browser().open(url.absoluteString());
    return true;
}

} // namespace platform
