#pragma once
// A throw-away application bundle in a temporary directory: X.app/Contents/{Info.plist,
// MacOS/<executable>} with a copy of /bin/sleep as its executable, so its processes are real and
// harmless. Removed (with everything in it) when destroyed.
#include <filesystem>
#include <string>

namespace platform::testing {

class TestBundle {
public:
    // `identifier` empty: the Info.plist names no bundle identifier.
    TestBundle(const std::string& name, const std::string& identifier, bool withExecutable = true);
    ~TestBundle();
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;

    const std::string& path() const { return path_; }  // .../<name>.app
    std::string executable() const { return path_ + "/Contents/MacOS/sleeper"; }
    const std::string& identifier() const { return identifier_; }
    // Writes a new executable beside the old one and renames it over it, as an upgrade does: the
    // processes running the old file keep running it, and their /proc/<pid>/exe link reads
    // "<executable> (deleted)".
    void replaceExecutable() const;

    // A bundle identifier no other test process uses at the same time.
    static std::string uniqueIdentifier(const std::string& stem);

private:
    std::filesystem::path root_;
    std::string path_;
    std::string identifier_;
};

} // namespace platform::testing
