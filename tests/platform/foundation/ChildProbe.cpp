#include "tests/platform/foundation/ChildProbe.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace platform::testing_support {

namespace {

constexpr const char* probeVariable = "VELMORA_FOUNDATION_PROBE";

// Before main: a probe child writes its report and ends here.
[[maybe_unused]] const bool probed = [] {
    const char* report = std::getenv(probeVariable);
    if (!report) return false;
    std::ofstream out(report);
    auto bundle = Bundle::main();
    out << bundle->path() << "\n"
        << static_cast<int>(bundle->kind()) << "\n"
        << bundle->identifier().value_or("<none>") << "\n"
        << (bundle->urlForResource("Status", "png")
                ? bundle->urlForResource("Status", "png")->absoluteString()
                : "<none>")
        << "\n"
        << (ProcessInfo::processInfo().processIdentifier() == ::getpid() ? "pid ok" : "pid wrong") << "\n";
    for (const auto& argument : ProcessInfo::processInfo().arguments()) out << "arg:" << argument << "\n";
    out.close();
    std::_Exit(0);
}();

} // namespace

std::vector<std::string> runProbe(const std::string& executable, const std::vector<std::string>& arguments,
                                  const std::string& reportPath) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.push_back(std::string(probeVariable) + "=" + reportPath);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::ifstream in(reportPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace platform::testing_support
