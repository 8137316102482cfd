/*
 * A gmock double of the error handler that mocks all three `track` overloads and `breadcrumb`, so
 * a test sets expectations on each by argument type.
 */
#pragma once
// A gmock error handler.
#include "framework/core/errors/ErrorHandlerProtocol.h"

#include <gmock/gmock.h>

namespace velmora::testing {

class MockErrorHandler : public ErrorHandlerProtocol {
public:
    using ErrorHandlerProtocol::breadcrumb;
    using ErrorHandlerProtocol::track;

    // With three overloads named `track`, an expectation may need typed matchers, such as `A<const
    // platform::Error&>()`, to pick one.
    MOCK_METHOD(void, track, (const platform::Error& error, const std::optional<platform::Dictionary>& metaData),
                (override));
    MOCK_METHOD(void, track, (const platform::Exception& exception), (override));
    MOCK_METHOD(void, track,
                (const std::string& eventWithName, const std::optional<platform::Dictionary>& andAttributes),
                (override));
    MOCK_METHOD(void, breadcrumb, (const std::string& tab, const std::string& key, const platform::Value& value),
                (override));
};

} // namespace velmora::testing
