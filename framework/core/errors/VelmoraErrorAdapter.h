/*
 * The interface that maps VelmoraError cases to platform error details. Each adapter pairs one
 * case with one error code: userInfo() says whether the adapter handles an error and supplies its
 * dictionary, and code() gives the number NSError puts into the platform error. The three concrete
 * adapters each expose their code as a constant as well.
 */
#pragma once
// Turns one case of VelmoraError into the user information of its platform error.
#include "framework/core/errors/VelmoraError.h"
#include "framework/core/errors/VelmoraErrorCodes.h"

#include <optional>

namespace velmora {

class VelmoraErrorAdapter {
public:
    virtual ~VelmoraErrorAdapter() = default;

    // None when the adapter does not handle the error's case.
    virtual std::optional<platform::Dictionary> userInfo(const VelmoraError& forError) const = 0;
    // Used only when userInfo has returned a value for the same error.
    virtual VelmoraErrorCodes code() const = 0;
};

struct NoResponseFromRequestErrorAdapter final : VelmoraErrorAdapter {
    // Code 101, also available without an instance.
    static constexpr VelmoraErrorCodes staticCode = VelmoraErrorCodes::noResponseFromRequest;
    std::optional<platform::Dictionary> userInfo(const VelmoraError& forError) const override;
    VelmoraErrorCodes code() const override { return staticCode; }
};

struct ErrorResponseFromRequestErrorAdapter final : VelmoraErrorAdapter {
    // Code 102, which goes with the request and status details this adapter adds.
    static constexpr VelmoraErrorCodes staticCode = VelmoraErrorCodes::errorResponseFromRequest;
    std::optional<platform::Dictionary> userInfo(const VelmoraError& forError) const override;
    VelmoraErrorCodes code() const override { return staticCode; }
};

struct NoUpdaterAvailableErrorAdapter final : VelmoraErrorAdapter {
    // Code 201, for a case that carries no fields.
    static constexpr VelmoraErrorCodes staticCode = VelmoraErrorCodes::noUpdaterAvailable;
    std::optional<platform::Dictionary> userInfo(const VelmoraError& forError) const override;
    VelmoraErrorCodes code() const override { return staticCode; }
};

} // namespace velmora
