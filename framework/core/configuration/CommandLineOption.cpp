/*
 * Tests whether a command-line option appears among the arguments.
 */
#include "framework/core/configuration/CommandLineOption.h"

#include <algorithm>

namespace velmora {

bool CommandLineOption::isPresent(const std::vector<std::string>& arguments, std::string_view option) {
    // Only whole, exact matches count, so "--observerPid=42" is not found by the prefix constant.
    return std::any_of(arguments.begin(), arguments.end(),
                       [option](const std::string& argument) { return argument == option; });
}

} // namespace velmora
