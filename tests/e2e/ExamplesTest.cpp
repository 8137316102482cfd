// Every scenario shipped in examples/ played by the real bundle to its end, as a new user would
// run it: the show reaches its last slide, every window the application opened has closed, and
// the process ends by itself. The examples bring their own web sites, so no network is needed.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto playTimeout = 90s;  // sanitizer builds start slowly

std::filesystem::path examplesDirectory() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";
}

std::vector<std::filesystem::path> exampleScenarios() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(examplesDirectory()))
        if (entry.path().extension() == ".json") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// "slide N of N" for the last slide of the first presentation of the first slide-show application.
std::string lastSlideLine(const std::filesystem::path& scenario) {
    std::ifstream in(scenario);
    const auto json = nlohmann::json::parse(in);
    for (const auto& application : json.at("applications")) {
        const auto type = application.value("type", std::string());
        if (type != "keynote" && type != "powerpoint") continue;
        const auto count = application.at("presentations").at(0).at("slides").size();
        return type + ": slide " + std::to_string(count) + " of " + std::to_string(count);
    }
    return {};
}

// The number after '#' in a trace line that names one of our windows.
std::string windowNumberIn(const std::string& line) {
    const auto hash = line.find('#');
    if (hash == std::string::npos) return {};
    return line.substr(hash, line.find(' ', hash) - hash);
}

class Examples : public ::testing::TestWithParam<std::filesystem::path> {};

TEST(ExampleFiles, AreThere) { EXPECT_GE(exampleScenarios().size(), 2u); }

TEST_P(Examples, PlaysToItsEnd) {
    {
        const auto& scenario = GetParam();
        AppBundleCopy bundle(".e2e-examples" + std::to_string(::getpid()));
        AppProcess app(bundle.executable(), {"--skipApplicationFolderCheck"}, bundle.environment(scenario.string()),
                       bundle.folder() / "main.stderr");
        const auto lastSlide = lastSlideLine(scenario);
        ASSERT_FALSE(lastSlide.empty());
        EXPECT_TRUE(app.waitForLine(lastSlide, playTimeout)) << ::testing::PrintToString(app.lines());
        EXPECT_EQ(app.waitForExit(playTimeout), 0) << bundle.stderrOf("main");

        std::vector<std::string> open;
        std::size_t pollWindows = 0;
        for (const auto& line : app.lines()) {
            const bool ours = line.find(" of Velmora") != std::string::npos;
            if (ours && line.find("window: opened") != std::string::npos) {
                open.push_back(windowNumberIn(line));
                if (line.find("showing loading page") != std::string::npos) ++pollWindows;
            }
            if (ours && line.find("window: closed") != std::string::npos) std::erase(open, windowNumberIn(line));
            // Offline: the poll page comes from the example's own site, never from the network.
            EXPECT_EQ(line.find("page: failed"), std::string::npos) << line;
        }
        EXPECT_GE(pollWindows, 1u) << "the example shows a poll";
        EXPECT_TRUE(open.empty()) << "windows left open: " << ::testing::PrintToString(open);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples, ::testing::ValuesIn(exampleScenarios()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& example) {
                             std::string name = example.param.stem().string();
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

} // namespace
} // namespace velmora::e2e
