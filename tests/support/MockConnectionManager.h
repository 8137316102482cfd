#pragma once
// A gmock connection manager.
#include "framework/core/app/ConnectionManagerProtocol.h"

#include <gmock/gmock.h>

namespace velmora::testing {

class MockConnectionManager : public ConnectionManagerProtocol {
public:
    MOCK_METHOD(bool, isConnectedToNetwork, (), (const, override));
};

} // namespace velmora::testing
