#pragma once
// The application's command-line options. An option is one whole argument, compared
// case-sensitively with every argument, the program path included. Any thread.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CommandLineOption {
    CommandLineOption() = delete;

    static constexpr std::string_view skipApplicationFolderCheck = "--skipApplicationFolderCheck";
    static constexpr std::string_view noErrorCheckUpdate = "--noErrorCheckUpdate";
    static constexpr std::string_view feedURL = "-feedurl";
    static constexpr std::string_view observerMode = "--observerMode";
    static constexpr std::string_view observerPidPrefix = "--observerPid=";

    static bool isPresent(const std::vector<std::string>& arguments, std::string_view option);
};

} // namespace velmora
