/*
 * Builds a real bundle folder on disk so that tests read the given info dictionary back through
 * Bundle, as an application would. The constructor writes the serialized dictionary to
 * Contents/Info.plist before opening the bundle, so the bundle sees the file from the start. The
 * destructor deletes the whole folder.
 */
#pragma once
// A throw-away application bundle (X.app/Contents/Info.plist) in a temporary folder, with the
// info dictionary a test gives; removed at the end of the test.
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace velmora::testing {

class TestAppBundle {
public:
    explicit TestAppBundle(const platform::Dictionary& info) {
        // The process id keeps parallel test processes apart. The counter, shared by all
        // instances, keeps bundles in one process apart: two made in one test get the suffixes -0
        // and -1.
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-updates-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        const auto contents = folder_ / "Velmora.app" / "Contents";
        std::filesystem::create_directories(contents);
        // If serialization gives nothing, an empty Info.plist is still written.
        std::ofstream(contents / "Info.plist") << platform::PropertyList::serialize(platform::Value(info)).value_or("");
        bundle_ = platform::Bundle::withPath((folder_ / "Velmora.app").string());
    }
    ~TestAppBundle() {
        // Removal errors are ignored so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Copies are deleted so that only one object ever removes the folder.
    TestAppBundle(const TestAppBundle&) = delete;
    TestAppBundle& operator=(const TestAppBundle&) = delete;

    const std::shared_ptr<platform::Bundle>& bundle() const { return bundle_; }

private:
    std::filesystem::path folder_;
    std::shared_ptr<platform::Bundle> bundle_;
};

} // namespace velmora::testing
