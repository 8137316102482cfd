// The application object as the update manager's delegate: real outcomes of the update layer
// (a feed that cannot be loaded, a disk image) pass its failure filter or not.
#include "framework/interface/updates/AppcastUpdateManager.h"
#include "framework/interface/updates/UpdateConfiguration.h"
#include "framework/interface/updates/UpdateConfigurationRequestProtocol.h"
#include "framework/interface/updates/UpdateManagerFactoryProtocol.h"
#include "tests/core/CoreAppFixture.h"
#include "tests/interface/updates/UpdateTestEnvironment.h"
#include "tests/platform/updates/AppcastServer.h"

namespace velmora {
namespace {

using ::testing::_;
using ::testing::Property;
using ::testing::Return;

// Hands out configurations over one fixed feed URL; each fetch builds a new UpdateConfiguration
// from the stored value.
class FixedRequest final : public UpdateConfigurationRequestProtocol {
public:
    explicit FixedRequest(std::optional<platform::Url> feed) : feed_(std::move(feed)) {}
    std::shared_ptr<const UpdateConfigurationProtocol> fetch() const override {
        return std::make_shared<UpdateConfiguration>(feed_);
    }

private:
    std::optional<platform::Url> feed_;
};

// Builds managers over the test bundle, with the disk-image check the case asks for.
class TestFactory final : public UpdateManagerFactoryProtocol {
public:
    // The bundle is held by reference, so the factory must not outlive the TestAppBundle it was
    // given; in the test both live to the end of the body.
    TestFactory(const testing::TestAppBundle& app, bool fromDiskImage) : app_(app), fromDiskImage_(fromDiskImage) {}
    std::shared_ptr<UpdateManagerProtocol> build(const UpdateConfigurationProtocol& configuration) const override {
        auto environment = testing::environmentFor(app_);
        // environmentFor installs a check that always answers false. Copying the flag into a local
        // lets the replacement lambda capture a plain bool rather than the factory.
        const bool diskImage = fromDiskImage_;
        environment.updater->setDiskImageCheck([diskImage](const platform::Bundle&) { return diskImage; });
        return AppcastUpdateManager::make(configuration, [] { return platform::ReleaseStage::final; }, environment);
    }

private:
    const testing::TestAppBundle& app_;
    bool fromDiskImage_;
};

struct ChainCase {
    const char* name;
    bool served;         // the feed answers with an up-to-date appcast; else 404
    bool fromDiskImage;
    bool connected;
    bool noErrorCheckUpdate;
    std::optional<std::int64_t> reported;  // the code tracked, if any
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// CoreAppFixture supplies configuration() and the connectionManager and errorHandler mocks used
// below.
class UpdateFailureChain : public testing::CoreAppFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(UpdateFailureChain, ReportsOnlyFailuresThatMatter) {
    const auto& c = GetParam();
    testing::AppcastServer server;
    // The served feed lists build 52, the same as the application's own build in
    // UpdateTestEnvironment, so a check finds nothing newer. Without serve, the path answers 404.
    if (c.served) server.serve("/appcast.xml", testing::appcastXml({{"52", ""}}));
    // There is no feed key in the info dictionary, so the feed reaches the manager only through
    // FixedRequest.
    testing::TestAppBundle app{testing::appInfo(std::nullopt)};

    auto config = configuration();
    config->setNoErrorCheckUpdate(c.noErrorCheckUpdate);
    config->setUpdateManagerSpecification(UpdateManagerSpecification{
        std::make_shared<TestFactory>(app, c.fromDiskImage),
        std::make_shared<FixedRequest>(platform::Url::parse(server.url("/appcast.xml")))});
    ON_CALL(*connectionManager, isConnectedToNetwork()).WillByDefault(Return(c.connected));

    auto velmoraApp = VelmoraApp::make(*config);
    ASSERT_TRUE(velmoraApp->updater());
    EXPECT_EQ(velmoraApp->updater()->delegate(), velmoraApp);

    // Expectations are set before the check runs. A tracked error must carry the case's code and
    // no dictionary; otherwise nothing at all may be tracked.
    if (c.reported)
        EXPECT_CALL(*errorHandler, track(::testing::Matcher<const platform::Error&>(
                                             Property(&platform::Error::code, *c.reported)),
                                         std::optional<platform::Dictionary>()));
    else
        EXPECT_CALL(*errorHandler, track(::testing::Matcher<const platform::Error&>(_), _)).Times(0);
    velmoraApp->updater()->checkForUpdates(nullptr);
    // Drains queued work so the check and its outcome finish inside the test body.
    platform::dispatch::runUntilIdle();
}

// Only the first row tracks anything: a 404 feed while connected, with error checks on, yields
// code 1002. The same 404 is dropped when offline or when noErrorCheckUpdate is set, and a served
// feed is not tracked when running from a disk image or when up to date.
INSTANTIATE_TEST_SUITE_P(
    Updates, UpdateFailureChain,
    ::testing::Values(ChainCase{"appcastOnline", false, false, true, false, 1002},
                      ChainCase{"appcastOffline", false, false, false, false, std::nullopt},
                      ChainCase{"appcastSwitchedOff", false, false, true, true, std::nullopt},
                      ChainCase{"diskImage", true, true, true, false, std::nullopt},
                      ChainCase{"upToDate", true, false, true, false, std::nullopt}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

using UpdateSpecification = testing::CoreAppFixture;

// Without an update manager specification, the configuration builds no manager and the application
// gets no updater.
TEST_F(UpdateSpecification, NoSpecificationNoManager) {
    auto config = configuration();
    EXPECT_EQ(config->updateManager(), nullptr);
    EXPECT_EQ(VelmoraApp::make(*config)->updater(), nullptr);
}

} // namespace
} // namespace velmora
