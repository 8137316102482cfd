#pragma once
// Lists the on-screen windows of one process from the window server's window list, front-most
// first. Every call queries afresh; nothing is cached. Immutable; any thread.
#include "framework/display/window/ApplicationWindowCollectionIdentifierProtocol.h"
#include "framework/display/window/ApplicationWindowFactoryProtocol.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ApplicationWindowCollectionIdentifier final : public ApplicationWindowCollectionIdentifierProtocol {
public:
    using FactoryClosure = std::function<std::shared_ptr<const ApplicationWindowFactoryProtocol>(std::int32_t pid)>;
    // The window server's list of on-screen windows without desktop elements; none when it is
    // unavailable.
    using WindowListQuery = std::function<std::optional<platform::Array>()>;

    // On-screen windows only (1), desktop elements excluded (16).
    static constexpr std::uint32_t windowListOptions = 0x11;

    // Empty arguments mean defaultFactoryClosure and the window server's list.
    explicit ApplicationWindowCollectionIdentifier(FactoryClosure factoryClosure = {}, WindowListQuery windowList = {});

    static std::shared_ptr<const ApplicationWindowFactoryProtocol> defaultFactoryClosure(std::int32_t pid);
    static std::optional<platform::Array> defaultWindowList();

    const FactoryClosure& factoryClosure() const { return factoryClosure_; }

    // Empty when the list is unavailable or holds anything but dictionaries; then the factory
    // closure is not called.
    ApplicationWindows applicationWindows(SlideSourceId forSlideSourceWithId) const override;

private:
    const FactoryClosure factoryClosure_;
    const WindowListQuery windowList_;
};

} // namespace velmora
