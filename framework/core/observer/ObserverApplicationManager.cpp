/*
 * Reads the observer's process identifier from the command line, decides which running processes
 * count as our own, and finds or launches the observer. The two static helpers are shared:
 * isOwnBundleProcess is the only filter findObserverApplication applies and also the one
 * ObserverAppServices uses to pick instances to terminate. launchObserverApplication prefers the
 * URL given at construction and falls back to the main bundle's.
 */
#include "framework/core/observer/ObserverApplicationManager.h"

#include "framework/core/configuration/CommandLineOption.h"

#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Workspace.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"

#include <charconv>

namespace velmora {

std::optional<std::int32_t> ObserverApplicationManager::sourcePid(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (!argument.starts_with(CommandLineOption::observerPidPrefix)) continue;
        std::string_view piece(argument);
        // Keeps the text after the last "=": "--observerPid=123" leaves "123".
        piece.remove_prefix(piece.rfind('=') + 1);
        // from_chars takes "-" but not "+"; only one sign, then digits only.
        if (!piece.empty() && piece.front() == '+') {
            piece.remove_prefix(1);
            if (!piece.empty() && piece.front() == '-') return std::nullopt;
        }
        if (piece.empty()) return std::nullopt;
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // Trailing text such as "12abc" and values outside 32 bits such as "3000000000" both give
        // none.
        if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        // The first argument with the prefix decides: a malformed one gives none without looking
        // at later arguments.
        return value;
    }
    return std::nullopt;
}

bool ObserverApplicationManager::isOwnBundleProcess(const platform::RunningApplication& application) {
    const auto main = platform::Bundle::main();
    const auto identifier = main ? main->identifier() : std::nullopt;
    // Real processes carry a start time; the desktop's stand-ins never do. Those found through
    // our registry are our user's, verified by their pidfd.
    return application.processIdentifier() > 0 && application.launchTime().has_value() && identifier &&
           application.bundleIdentifier() == identifier &&
           application.processIdentifier() != platform::ProcessInfo::processInfo().processIdentifier() &&
           !application.isTerminated();
}

std::optional<std::int32_t> ObserverApplicationManager::observerApplicationSourcePid() const {
    return sourcePid(platform::ProcessInfo::processInfo().arguments());
}

std::shared_ptr<platform::RunningApplication> ObserverApplicationManager::findObserverApplication(
    std::int32_t withPid) const {
    // Zero and negative identifiers, which "--observerPid=-1" can produce, are never looked up.
    if (withPid <= 0) return nullptr;
    auto application = platform::RunningApplication::withProcessIdentifier(withPid);
    return application && isOwnBundleProcess(*application) ? application : nullptr;
}

std::shared_ptr<platform::RunningApplication> ObserverApplicationManager::launchObserverApplication() const {
    // The URL from construction wins; with neither it nor a main bundle nothing is launched.
    std::optional<platform::Url> url = bundleURL_;
    if (!url)
        if (auto main = platform::Bundle::main()) url = main->url();
    if (!url) return nullptr;
    // A failed launch gives none: the main instance goes on without a watchdog.
    return platform::Workspace::shared().launchApplication(
        *url, {.async = true, .hide = true, .newInstance = true}, {std::string(CommandLineOption::observerMode)});
}

} // namespace velmora
