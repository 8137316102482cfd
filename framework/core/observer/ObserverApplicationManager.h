#pragma once
// The real observer-process manager: reads "--observerPid=" from the process's arguments, adopts
// a running process of our own bundle and user with that identifier, or launches the bundle again,
// hidden, as a new instance in observer mode. Main thread.
#include "framework/core/observer/ObserverApplicationManagerProtocol.h"

#include "platform/foundation/Url.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

class ObserverApplicationManager final : public ObserverApplicationManagerProtocol {
public:
    // `bundleURL` none launches the main bundle.
    explicit ObserverApplicationManager(std::optional<platform::Url> bundleURL = std::nullopt)
        : bundleURL_(std::move(bundleURL)) {}

    std::optional<std::int32_t> observerApplicationSourcePid() const override;
    std::shared_ptr<platform::RunningApplication> findObserverApplication(std::int32_t withPid) const override;
    std::shared_ptr<platform::RunningApplication> launchObserverApplication() const override;

    // The identifier of the first argument that begins with "--observerPid=": the text after
    // its last "=", a signed 32-bit decimal with an optional sign and nothing else.
    static std::optional<std::int32_t> sourcePid(const std::vector<std::string>& arguments);
    // Whether `application` is a live process of the main bundle, run by our user, other than
    // this one: the only kind that may be adopted or signalled.
    static bool isOwnBundleProcess(const platform::RunningApplication& application);

private:
    const std::optional<platform::Url> bundleURL_;
};

} // namespace velmora
