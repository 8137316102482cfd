#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the test ends.
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace platform::testing_support {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-foundation-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes `contents` to `relativePath`, creating its directories.
    std::string write(const std::string& relativePath, const std::string& contents) const {
        return writeTo((std::filesystem::path(path_) / relativePath).string(), contents);
    }
    // Writes `contents` to the absolute `path`, creating its directories.
    static std::string writeTo(const std::string& path, const std::string& contents) {
        std::filesystem::path target = path;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << contents;
        return target.string();
    }

private:
    std::string path_;
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace platform::testing_support
