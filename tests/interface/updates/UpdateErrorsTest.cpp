// The two update-error tests look at the code only, whatever the domain.
#include "framework/interface/updates/UpdateErrors.h"

#include "platform/foundation/Error.h"
#include "platform/updates/UpdaterError.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One row of the table: an error made from a domain and a code alone, and the answer each of the
// two classifiers must give for it.
struct ErrorCase {
    const char* domain;
    std::int64_t code;
    bool appcast;
    bool diskImage;
};

class UpdateErrorTests : public ::testing::TestWithParam<ErrorCase> {};

// Builds the error from only the row's domain and code and checks both classifiers, so a row
// expecting false and false must match neither.
TEST_P(UpdateErrorTests, ClassifyByCode) {
    const auto& c = GetParam();
    const platform::Error error(c.domain, c.code);
    EXPECT_EQ(isAppcastError(error), c.appcast);
    EXPECT_EQ(isUpdateRunningFromDiskImageError(error), c.diskImage);
}

// The rows tie classification to the code. Code 1002 is an appcast error in any domain, and 1003
// is a disk-image error even with an empty domain. The neighbouring codes 1001 and 1004, the
// negated codes and code 0 match neither.
INSTANTIATE_TEST_SUITE_P(Updates, UpdateErrorTests,
                         ::testing::Values(ErrorCase{platform::UpdaterError::domain, 1002, true, false},
                                           ErrorCase{"SomeOtherDomain", 1002, true, false},
                                           ErrorCase{platform::NSURLErrorDomain, 1003, false, true},
                                           ErrorCase{"", 1003, false, true},
                                           ErrorCase{platform::UpdaterError::domain, 1001, false, false},
                                           ErrorCase{platform::UpdaterError::domain, 1004, false, false},
                                           ErrorCase{platform::NSURLErrorDomain, -1002, false, false},
                                           ErrorCase{platform::NSURLErrorDomain, -1003, false, false},
                                           ErrorCase{"", 0, false, false}));

// Each of the update layer's own factory errors must fall into exactly one of the two classes.
TEST(UpdateErrorTests, TheUpdateLayersOwnErrorsClassify) {
    EXPECT_TRUE(isAppcastError(platform::UpdaterError::appcast("gone")));
    EXPECT_FALSE(isUpdateRunningFromDiskImageError(platform::UpdaterError::appcast("gone")));
    EXPECT_TRUE(isUpdateRunningFromDiskImageError(platform::UpdaterError::runningFromDiskImageError()));
    EXPECT_FALSE(isAppcastError(platform::UpdaterError::runningFromDiskImageError()));
}

} // namespace
} // namespace velmora
