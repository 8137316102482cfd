#pragma once
// A private temporary directory per test and a reader for the spool's JSON lines.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::testing_support {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-services-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every line must be a whole JSON object; a torn line fails the test.
inline std::vector<nlohmann::json> readRecords(const std::string& path) {
    std::vector<nlohmann::json> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto record = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(record.is_object()) << "not a whole record: " << line;
        if (record.is_object()) records.push_back(std::move(record));
    }
    return records;
}

// The records of one service and type, in file order.
inline std::vector<nlohmann::json> recordsOf(const std::vector<nlohmann::json>& records, const std::string& service,
                                             const std::string& type) {
    std::vector<nlohmann::json> found;
    for (const auto& record : records)
        if (record.value("service", "") == service && record.value("type", "") == type) found.push_back(record);
    return found;
}

} // namespace platform::testing_support
