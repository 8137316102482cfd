/*
 * Builds a minimal application bundle under a fresh mkdtemp directory. It writes an Info.plist
 * whose executable entry is always "sleeper", and optionally puts a copy of /bin/sleep at
 * executable(). The destructor deletes the whole temporary tree.
 */
#include "TestBundle.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace platform::testing {

namespace fs = std::filesystem;

TestBundle::TestBundle(const std::string& name, const std::string& identifier, bool withExecutable)
    : identifier_(identifier) {
    std::string pattern = (fs::temp_directory_path() / "velmora-appkit-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX suffix in place, so on success pattern holds the path of the
    // created directory.
    root_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    path_ = (root_ / (name + ".app")).string();
    fs::create_directories(path_ + "/Contents/MacOS");
    std::ofstream plist(path_ + "/Contents/Info.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<plist version=\"1.0\"><dict>\n"
          << "<key>CFBundleExecutable</key><string>sleeper</string>\n";
    if (!identifier.empty()) plist << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>\n";
    plist << "</dict></plist>\n";
    if (withExecutable) fs::copy_file("/bin/sleep", executable(), fs::copy_options::overwrite_existing);
}

TestBundle::~TestBundle() {
    std::error_code ignored;
    // Errors are swallowed through the error_code overload so the destructor never throws.
    if (!root_.empty()) fs::remove_all(root_, ignored);
}

void TestBundle::replaceExecutable() const {
    const std::string next = executable() + ".new";
    fs::copy_file("/bin/sleep", next, fs::copy_options::overwrite_existing);
    fs::rename(next, executable());
}

std::string TestBundle::uniqueIdentifier(const std::string& stem) {
    // Appending the process id keeps identifiers apart across test processes that run at the same
    // time.
    return "com.velmora.test." + stem + "." + std::to_string(::getpid());
}

} // namespace platform::testing
