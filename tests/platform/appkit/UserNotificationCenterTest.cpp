/*
 * Tests the shared user notification center against the simulated desktop. Delivering a
 * notification shows a banner whose texts and identifier match the notification. Clicks on parts
 * of a banner reach the delegate as activations only after the dispatch queue runs. While the
 * application is active, the delegate decides whether a banner appears. Each test installs a fresh
 * recording delegate on the center in SetUp.
 */
#include "platform/appkit/UserNotificationCenter.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/UserNotification.h"
#include "platform/appkit/UserNotificationCenterDelegate.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

class RecordingDelegate : public UserNotificationCenterDelegate {
public:
    explicit RecordingDelegate(bool present) : present_(present) {}
    // Counts each question and answers with the fixed choice given at construction.
    bool shouldPresent(const std::shared_ptr<UserNotificationCenter>&, const std::shared_ptr<UserNotification>&) override {
        ++asked;
        return present_;
    }
    void didActivate(const std::shared_ptr<UserNotificationCenter>& center,
                     const std::shared_ptr<UserNotification>& notification) override {
        // Stores the activation type as read from the notification at the time of the callback.
        activations.push_back({center, notification, notification->activationType()});
    }
    struct Activation {
        std::shared_ptr<UserNotificationCenter> center;
        std::shared_ptr<UserNotification> notification;
        UserNotificationActivationType type;
    };
    int asked = 0;
    std::vector<Activation> activations;

private:
    bool present_;
};

class UserNotificationCenterTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        // defaultCenter is shared between tests, so replacing the delegate here keeps one test's
        // recorder from hearing another's notifications.
        center = UserNotificationCenter::defaultCenter();
        delegate = std::make_shared<RecordingDelegate>(true);
        center->setDelegate(delegate);
    }

    static std::shared_ptr<UserNotification> helperDisabled() {
        auto notification = std::make_shared<UserNotification>();
        notification->setTitle("Helper Disabled");
        notification->setInformativeText("The helper has been disabled.");
        notification->setActionButtonTitle("Enable");
        notification->setOtherButtonTitle("Close");
        // The user info entry lets the click test check that the activated notification keeps its
        // payload.
        notification->setUserInfo(Dictionary{{"velmoraType", Value(2)}});
        return notification;
    }

    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(UserNotificationCenterTest, DeliveredNotificationIsABannerOnTheDesktop) {
    auto notification = helperDisabled();
    center->deliver(notification);
    const auto banners = desktop->banners().shown();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].title, "Helper Disabled");
    EXPECT_EQ(banners[0].informativeText, "The helper has been disabled.");
    EXPECT_EQ(banners[0].actionButtonTitle, "Enable");
    EXPECT_EQ(banners[0].otherButtonTitle, "Close");
    // Delivery assigns the identifier that links the notification to its banner, and clicks are
    // addressed by that identifier.
    ASSERT_TRUE(notification->identifier());
    EXPECT_EQ(banners[0].identifier, *notification->identifier());
    EXPECT_TRUE(notification->isPresented());
    EXPECT_EQ(delegate->asked, 0);  // not asked while another application is active
}

struct ClickCase {
    DesktopBanners::Part part;
    std::optional<UserNotificationActivationType> activation;  // none: the delegate hears nothing
};

class BannerClickTest : public UserNotificationCenterTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BannerClickTest, ClickReachesTheDelegateOnALaterTurn) {
    auto notification = helperDisabled();
    center->deliver(notification);
    // The click is accepted at once, but the delegate is told only once the dispatch queue runs.
    ASSERT_TRUE(desktop->banners().click(*notification->identifier(), GetParam().part));
    EXPECT_TRUE(delegate->activations.empty());
    dispatch::runUntilIdle();
    if (!GetParam().activation) {
        EXPECT_TRUE(delegate->activations.empty());
        return;
    }
    ASSERT_EQ(delegate->activations.size(), 1u);
    EXPECT_EQ(delegate->activations[0].center, center);
    EXPECT_EQ(delegate->activations[0].notification, notification);
    EXPECT_EQ(delegate->activations[0].type, *GetParam().activation);
    EXPECT_EQ(notification->userInfo()->get("velmoraType").intValue(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BannerClickTest,
    ::testing::Values(ClickCase{DesktopBanners::Part::actionButton, UserNotificationActivationType::actionButtonClicked},
                      ClickCase{DesktopBanners::Part::banner, UserNotificationActivationType::contentsClicked},
                      ClickCase{DesktopBanners::Part::otherButton, std::nullopt}),
    [](const auto& testCase) {
        switch (testCase.param.part) {
        case DesktopBanners::Part::banner: return std::string("banner");
        case DesktopBanners::Part::actionButton: return std::string("actionButton");
        case DesktopBanners::Part::otherButton: return std::string("otherButton");
        }
        return std::string("unknown");
    });

TEST_F(UserNotificationCenterTest, WhileActiveTheDelegateDecidesWhetherToShow) {
    // Becoming active is what makes the center consult shouldPresent before it shows a banner.
    Application::shared()->activate(true);
    center->deliver(helperDisabled());
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_EQ(desktop->banners().shown().size(), 1u);

    auto silent = std::make_shared<RecordingDelegate>(false);
    center->setDelegate(silent);
    auto hidden = helperDisabled();
    center->deliver(hidden);
    EXPECT_EQ(silent->asked, 1);
    EXPECT_FALSE(hidden->isPresented());
    EXPECT_EQ(desktop->banners().shown().size(), 1u);
    // A notification the delegate declined still counts as delivered, although it has no banner.
    EXPECT_EQ(center->deliveredNotifications().size(), 2u);
}

TEST_F(UserNotificationCenterTest, WithoutActionButtonTheBannerHasNone) {
    auto notification = std::make_shared<UserNotification>();
    notification->setTitle("Application Shutting Down");
    notification->setHasActionButton(false);
    notification->setOtherButtonTitle("");
    center->deliver(notification);
    const auto banners = desktop->banners().shown();
    ASSERT_EQ(banners.size(), 1u);
    // With no action button, the banner has no action title at all rather than an empty one, and a
    // click on that part is refused.
    EXPECT_FALSE(banners[0].actionButtonTitle);
    EXPECT_FALSE(desktop->banners().click(*notification->identifier(), DesktopBanners::Part::actionButton));
}

} // namespace
} // namespace platform::testing
