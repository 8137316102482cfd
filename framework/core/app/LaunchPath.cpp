#include "framework/core/app/LaunchPath.h"

#include "framework/core/configuration/CommandLineOption.h"

namespace velmora {

LaunchPath LaunchPath::choose(const std::vector<std::string>& arguments, std::size_t otherInstanceCount,
                              bool launcherEnded) {
    LaunchPath path;
    // A main instance and its observer already run: a third process is one too many.
    path.requestsTermination = otherInstanceCount >= 2;
    path.observerMode = (otherInstanceCount > 0 || launcherEnded) &&
                        CommandLineOption::isPresent(arguments, CommandLineOption::observerMode);
    return path;
}

} // namespace velmora
