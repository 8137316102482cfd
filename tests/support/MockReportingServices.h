/*
 * Three gmock doubles, each built by passing nullptr to its base class's constructor. The mocked
 * methods are overridden with gmock methods, so each call can be checked with an expectation.
 */
#pragma once
// gmock doubles of the monitoring services (crash reporter, analytics, error tracker); they write
// nowhere.
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"

#include <gmock/gmock.h>

namespace velmora::testing {

class MockCrashReporter : public platform::CrashReporter {
public:
    MockCrashReporter() : platform::CrashReporter(nullptr) {}

    MOCK_METHOD(void, with, (const std::vector<std::shared_ptr<platform::ReportingKit>>& kits), (override));
    MOCK_METHOD(void, recordError,
                (const platform::Error& error, const std::optional<platform::Dictionary>& additionalUserInfo),
                (override));
    MOCK_METHOD(void, setObjectValue, (const std::optional<platform::Value>& value, const std::string& key),
                (override));
};

class MockAnalytics : public platform::Analytics {
public:
    MockAnalytics() : platform::Analytics(nullptr) {}

    MOCK_METHOD(void, logCustomEvent, (const std::string& name, const std::optional<platform::Dictionary>& attributes),
                (override));
};

class MockErrorTracker : public platform::ErrorTracker {
public:
    MockErrorTracker() : platform::ErrorTracker(nullptr) {}

    MOCK_METHOD(void, start, (const std::string& apiKey), (override));
    // `notify` has one overload for errors and one for exceptions, so an expectation may need a
    // typed matcher to pick the overload.
    MOCK_METHOD(void, notify, (const platform::Error& error, const ReportBlock& block), (override));
    MOCK_METHOD(void, notify, (const platform::Exception& exception), (override));
    MOCK_METHOD(void, leaveBreadcrumb, (const BreadcrumbBlock& block), (override));
    MOCK_METHOD(void, addAttribute,
                (const std::string& name, const std::optional<std::string>& value, const std::string& tabName),
                (override));
};

} // namespace velmora::testing
