#pragma once
// A copy of the built application bundle under a bundle identifier of its own, so that the
// instances a test starts never meet those of other tests running at the same time. The
// executable and Info.plist are copied; resources and the framework are linked to the build.
// Removed with its folder when destroyed; every process still running its executable (an
// observer left behind by a killed main instance, say) is killed first.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/types.h>
#include <vector>
#include <string>

namespace velmora::e2e {

class AppBundleCopy {
public:
    // `suffix` is appended to the bundle identifier; `infoStrings` replace (or add) text values
    // of the Info.plist, the build settings a test points elsewhere (the helpdesk, say).
    explicit AppBundleCopy(const std::string& suffix, const std::map<std::string, std::string>& infoStrings = {});
    ~AppBundleCopy();
    AppBundleCopy(const AppBundleCopy&) = delete;
    AppBundleCopy& operator=(const AppBundleCopy&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path executable() const;
    const std::string& bundleIdentifier() const { return identifier_; }

    // An upgrade of the executable as a package manager or installer makes it: a new file written
    // beside it (staged), then renamed over it. Instances that run keep the old file, and their
    // /proc/<pid>/exe link reads "<executable> (deleted)". Staging first lets the rename follow a
    // start at once.
    void stageNewExecutable() const;
    // Renames the staged executable over the old one (staging one first when none is).
    void replaceExecutable() const;

    struct Process {
        pid_t pid;
        std::vector<std::string> arguments;  // the program path left out
    };
    // Every live (not yet ended) instance that runs this copy's executable (helper tasks that share
    // an instance's memory left out).
    std::vector<Process> processes() const;
    // Those of processes() that run as main instances, and those that run as observers (started
    // with --observerMode).
    std::vector<pid_t> mainInstances() const;
    std::vector<pid_t> observers() const;
    // Polls the process table until `done` holds or `limit` has passed; fails the test when more
    // than `most` processes of this copy ever run (a chain of launches).
    bool watchProcesses(std::chrono::milliseconds limit, const std::function<bool()>& done, std::size_t most = 2) const;

    // The environment of an instance of this copy: settings and reports inside the copy's folder,
    // debug records, and the desktop `scenario` describes (empty: the default desktop).
    std::map<std::string, std::string> environment(const std::string& scenario = {}) const;

    // Where an instance started under `name` writes its standard error, and what it wrote so far.
    std::filesystem::path stderrPath(const std::string& name) const { return folder_ / (name + ".stderr"); }
    std::string stderrOf(const std::string& name) const;

    // The build folder the tests run against (VELMORA_BUILD_DIR).
    static std::filesystem::path buildDirectory();

private:
    std::filesystem::path folder_;
    std::string identifier_;
};

} // namespace velmora::e2e
