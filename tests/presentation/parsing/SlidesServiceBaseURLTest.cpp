/*
 * Checks which slides-service base URL settings SlidesServiceBaseURL::check accepts, and that
 * logRefusal logs an error when the bundle has no usable setting. Every check result either has a
 * URL and an empty refusal text, or has no URL and a non-empty refusal.
 */
#include "framework/presentation/parsing/SlidesServiceBaseURL.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmora {
namespace {

// log is const in the protocol, so records is mutable; each record keeps the level and message and
// ignores the object.
class RecordingLogger final : public LoggerProtocol {
public:
    void log(LogLevel level, const platform::Object&, const std::string& message) const override {
        records.push_back({level, message});
    }
    mutable std::vector<std::pair<LogLevel, std::string>> records;
};

struct BaseCase {
    std::string setting;
    bool accepted;
};

void PrintTo(const BaseCase& c, std::ostream* os) { *os << '"' << c.setting << '"'; }

class BaseUrlTable : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseUrlTable, OnlyAnHttpsOriginOrLoopbackHttp) {
    const auto checked = SlidesServiceBaseURL::check(platform::Value(GetParam().setting));
    EXPECT_EQ(checked.url.has_value(), GetParam().accepted) << GetParam().setting << ": " << checked.refusal;
    // Together with the line above: a URL is present exactly when the refusal text is empty.
    EXPECT_EQ(checked.refusal.empty(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Settings, BaseUrlTable,
                         ::testing::Values(BaseCase{"https://slides.velmora.com", true},
                                           BaseCase{"https://slides.velmora.com/", true},
                                           BaseCase{"https://slides.velmora.com:8443", true},
                                           BaseCase{"http://127.0.0.1:8080", true}, BaseCase{"http://localhost", true},
                                           BaseCase{"http://[::1]:9000", true},
                                           BaseCase{"http://slides.velmora.com", false},
                                           BaseCase{"http://127.0.0.1.evil.com", false},
                                           BaseCase{"ftp://slides.velmora.com", false},
                                           BaseCase{"https://slides.velmora.com/polls", false},
                                           BaseCase{"https://slides.velmora.com?x=1", false},
                                           BaseCase{"https://slides.velmora.com#top", false},
                                           BaseCase{"https://user@slides.velmora.com", false},
                                           BaseCase{"slides.velmora.com", false}, BaseCase{"", false},
                                           BaseCase{"https://", false}, BaseCase{"not a url", false}));

TEST(SlidesServiceBaseURL, SettingOfAnotherKindIsRefused) {
    // Only text is accepted: a number and a null value are both refused.
    EXPECT_FALSE(SlidesServiceBaseURL::check(platform::Value(42)).url);
    EXPECT_FALSE(SlidesServiceBaseURL::check(platform::Value()).url);
}

TEST(SlidesServiceBaseURL, RefusalOfTheBundleSettingIsLogged) {
    // The test executable lies in no application bundle, so it has no setting.
    RecordingLogger logger;
    // Returns false when the setting is refused, after logging exactly one error that names the
    // setting key.
    EXPECT_FALSE(SlidesServiceBaseURL::logRefusal(logger));
    ASSERT_EQ(logger.records.size(), 1u);
    EXPECT_EQ(logger.records[0].first, LogLevel::error);
    EXPECT_NE(logger.records[0].second.find("VelmoraSlidesBaseURL"), std::string::npos);
}

} // namespace
} // namespace velmora
