/*
 * Converts a VelmoraError into a platform error. The domain and the adapter list are each built
 * once, on first use, as function-local statics that are never freed. Adapters are asked in list
 * order.
 */
#include "framework/core/errors/VelmoraError.h"

#include "framework/core/errors/VelmoraErrorAdapter.h"
#include "platform/foundation/Bundle.h"

namespace velmora {

namespace {
// Used when the main bundle has no identifier, so a conversion still yields an error value.
constexpr const char* fallbackDomain = "Velmora";
} // namespace

const std::optional<std::string>& VelmoraError::domain() {
    // Read once; a bundle without an identifier leaves this empty for the life of the process.
    static const auto* value = new std::optional<std::string>([]() -> std::optional<std::string> {
        auto bundle = platform::Bundle::main();
        return bundle ? bundle->identifier() : std::nullopt;
    }());
    return *value;
}

const std::vector<std::shared_ptr<const VelmoraErrorAdapter>>& VelmoraError::adapters() {
    // This order is the order in which NSError asks the adapters; each handles a single case.
    static const auto* value = new std::vector<std::shared_ptr<const VelmoraErrorAdapter>>{
        std::make_shared<NoResponseFromRequestErrorAdapter>(),
        std::make_shared<ErrorResponseFromRequestErrorAdapter>(),
        std::make_shared<NoUpdaterAvailableErrorAdapter>(),
    };
    return *value;
}

platform::Error NSError(const VelmoraError& velmoraError) {
    // With no bundle identifier, the domain is "Velmora".
    const std::string domain = VelmoraError::domain().value_or(fallbackDomain);
    for (const auto& adapter : VelmoraError::adapters()) {
        // The first adapter that gives user information decides the code; an ErrorResponse, for
        // example, yields code 102.
        if (auto info = adapter->userInfo(velmoraError))
            return platform::Error(domain, static_cast<std::int64_t>(adapter->code()), std::move(*info));
    }
    // Cases with no adapter, such as freshDeskError or noFeedbackHandler, all end up here with
    // code 0 and no user information.
    return platform::Error(domain, 0);
}

} // namespace velmora
