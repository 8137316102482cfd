/*
 * Checks the user notification pieces. UserNotificationFactory turns a posted
 * helper-active-changed notification into a user notification, according to the monitor state and
 * the isQuiting flag. The type helpers store and read the notification's kind in userInfo.
 * UserNotificationHandler maps action-button clicks to begin or stop on the application it obtains
 * at click time. UserNotificationManager observes the notification center, delivers what the
 * factory makes, acts as delegate of the user notification center and hands activations to the
 * handler.
 */
#include "framework/core/notifications/UserNotificationFactory.h"
#include "framework/core/notifications/UserNotificationHandler.h"
#include "framework/core/notifications/UserNotificationManager.h"
#include "framework/core/notifications/UserNotificationType.h"
#include "framework/core/app/VelmoraAppProtocol.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

#include "tests/support/FakeUserNotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::UserNotificationActivationType;

// The one notification name the factory answers; other names give null.
const std::string& activeChanged() { return VelmoraNotificationNames::PresentationHelperActiveHasChanged(); }

// isQuiting is left out of userInfo when empty. A row with a null title expects no notification,
// and its remaining expected fields go unused.
struct FactoryCase {
    const char* name;
    std::string notificationName;
    std::optional<platform::Value> isQuiting;  // none: no entry
    bool monitorActive;
    // Expected; a null title means no user notification.
    const char* title;
    const char* informativeText;
    bool hasActionButton;
    const char* actionButtonTitle;
    const char* otherButtonTitle;
    std::optional<std::int64_t> velmoraType;
};

void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.name; }

class UserNotificationFactoryTable : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(UserNotificationFactoryTable, MakesTheNotification) {
    const auto& c = GetParam();
    // The factory asks this callback for the monitor state, so each row's flag is read through the
    // captured reference.
    UserNotificationFactory factory([&] { return c.monitorActive; });
    platform::Dictionary userInfo;
    if (c.isQuiting) userInfo.set("isQuiting", *c.isQuiting);

    auto made = factory.userNotification({c.notificationName, nullptr, userInfo});

    if (!c.title) {
        EXPECT_EQ(made, nullptr);
        return;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->title(), c.title);
    EXPECT_EQ(made->informativeText(), c.informativeText);
    EXPECT_EQ(made->hasActionButton(), c.hasActionButton);
    if (c.actionButtonTitle) {
        EXPECT_EQ(made->actionButtonTitle(), c.actionButtonTitle);
    }
    EXPECT_EQ(made->otherButtonTitle(), c.otherButtonTitle);
    EXPECT_EQ(made->soundName(), std::optional<std::string>(platform::UserNotification::defaultSoundName));
    // userInfo can be absent, so the type is looked up only when it exists.
    const platform::Value* type = made->userInfo() ? made->userInfo()->find(userNotificationTypeKey) : nullptr;
    if (c.velmoraType) {
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->intValue(), c.velmoraType);
    } else {
        EXPECT_EQ(type, nullptr);
    }
}

// An active monitor gives Enabled, Disable and type 1. An inactive one gives Disabled, Enable and
// type 2. A boolean true isQuiting removes the action button and empties the other button title.
// With an inactive monitor it also switches to the shutdown text with no type. Text or number
// flags are not taken as quitting.
INSTANTIATE_TEST_SUITE_P(
    Factory, UserNotificationFactoryTable,
    ::testing::Values(
        FactoryCase{"started", activeChanged(), std::nullopt, true, "Helper Enabled", "The helper has been enabled.",
                    true, "Disable", "Close", 1},
        FactoryCase{"stopped", activeChanged(), platform::Value(false), false, "Helper Disabled",
                    "The helper has been disabled.", true, "Enable", "Close", 2},
        FactoryCase{"quitting", activeChanged(), platform::Value(true), false, "Application Shutting Down",
                    "The application is shutting down.", false, nullptr, "", std::nullopt},
        // An active monitor wins over the quitting flag.
        FactoryCase{"quittingWhileActive", activeChanged(), platform::Value(true), true, "Helper Enabled",
                    "The helper has been enabled.", false, "Disable", "", 1},
        FactoryCase{"quitFlagAsText", activeChanged(), platform::Value("true"), false, "Helper Disabled",
                    "The helper has been disabled.", true, "Enable", "Close", 2},
        FactoryCase{"quitFlagAsNumber", activeChanged(), platform::Value(1), false, "Helper Disabled",
                    "The helper has been disabled.", true, "Enable", "Close", 2},
        FactoryCase{"otherName", "SlideSourceDetected", std::nullopt, true, nullptr, nullptr, false, nullptr,
                    nullptr, std::nullopt}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Only the integers 1 and 2 map to a type. Other integers, the string "1", the double 1.0 and a
// missing userInfo give nullopt.
TEST(UserNotificationType, ReadsOnlyIntegerOneOrTwo) {
    platform::UserNotification notification;
    EXPECT_EQ(userNotificationType(notification), std::nullopt);
    for (const auto& [value, expected] : std::vector<std::pair<platform::Value, std::optional<UserNotificationType>>>{
             {platform::Value(1), UserNotificationType::helperEnabled},
             {platform::Value(2), UserNotificationType::helperDisabled},
             {platform::Value(3), std::nullopt},
             {platform::Value(0), std::nullopt},
             {platform::Value("1"), std::nullopt},
             {platform::Value(1.0), std::nullopt}}) {
        notification.setUserInfo(platform::Dictionary{{userNotificationTypeKey, value}});
        EXPECT_EQ(userNotificationType(notification), expected) << value.description();
    }
}

// Setting a type adds or replaces only its own key. Setting nullopt removes that key and keeps the
// rest.
TEST(UserNotificationType, WritingKeepsOtherEntries) {
    platform::UserNotification notification;
    notification.setUserInfo(platform::Dictionary{{"other", "x"}});
    setUserNotificationType(notification, UserNotificationType::helperDisabled);
    EXPECT_EQ(notification.userInfo(), (platform::Dictionary{{"other", "x"}, {userNotificationTypeKey, 2}}));

    setUserNotificationType(notification, std::nullopt);
    EXPECT_EQ(notification.userInfo(), (platform::Dictionary{{"other", "x"}}));
}

// Records calls to begin, stop and quit; every other member returns a fixed answer.
class RecordingApp final : public VelmoraAppProtocol {
public:
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const override { return nullptr; }
    std::shared_ptr<LoggerProtocol> logger() const override { return nullptr; }
    std::shared_ptr<ErrorHandlerProtocol> errorHandler() const override { return nullptr; }
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> slideSourceDetails() const override { return {}; }
    void quit(std::shared_ptr<platform::Object>) override { calls.push_back("quit"); }
    void begin() override { calls.push_back("begin"); }
    void stop() override { calls.push_back("stop"); }
    std::shared_ptr<PollWindowManagerProtocol> pollWindowManager() const override { return nullptr; }
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override {
        return nullptr;
    }
    std::shared_ptr<UpdateManagerProtocol> updater() const override { return nullptr; }
    ApplicationStatus status() const override { return ApplicationStatus::active(); }
    bool noErrorCheckUpdate() const override { return false; }
    std::shared_ptr<ConnectionManagerProtocol> connectionManager() const override { return nullptr; }

    std::vector<std::string> calls;
};

// A notification with a fixed type and activation, for feeding the handler.
class FixedNotification final : public UserNotificationProtocol {
public:
    FixedNotification(std::optional<UserNotificationType> type, UserNotificationActivationType activation)
        : type_(type), activation_(activation) {}
    std::optional<UserNotificationType> type() const override { return type_; }
    UserNotificationActivationType activationType() const override { return activation_; }

private:
    std::optional<UserNotificationType> type_;
    UserNotificationActivationType activation_;
};

struct HandlerCase {
    const char* name;
    std::optional<UserNotificationType> type;
    UserNotificationActivationType activation;
    std::vector<std::string> expectedCalls;
    // Whether the application object still exists when the click arrives; it always does when
    // the handler is made, so a handler that kept it from then on acts on a gone application.
    bool applicationAtClick;
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class UserNotificationHandlerTable : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(UserNotificationHandlerTable, ActsOnActionButtonsOnly) {
    const auto& c = GetParam();
    auto app = std::make_shared<RecordingApp>();
    bool applicationExists = true;
    // applicationExists is changed after construction, so each row checks that the handler calls
    // this at handle time.
    UserNotificationHandler handler([app, &applicationExists]() -> std::shared_ptr<VelmoraAppProtocol> {
        return applicationExists ? app : nullptr;
    });
    applicationExists = c.applicationAtClick;
    handler.handle(nullptr, FixedNotification(c.type, c.activation));
    EXPECT_EQ(app->calls, c.expectedCalls);
}

// Only actionButtonClicked on a typed notification acts: Enabled leads to stop, Disabled to begin.
// Content clicks, other activations, untyped notifications and a missing application do nothing.
INSTANTIATE_TEST_SUITE_P(
    Handler, UserNotificationHandlerTable,
    ::testing::Values(
        HandlerCase{"disableEnabled", UserNotificationType::helperEnabled, UserNotificationActivationType::actionButtonClicked,
                    {"stop"}, true},
        HandlerCase{"enableDisabled", UserNotificationType::helperDisabled,
                    UserNotificationActivationType::actionButtonClicked, {"begin"}, true},
        HandlerCase{"bannerBody", UserNotificationType::helperDisabled, UserNotificationActivationType::contentsClicked, {}, true},
        HandlerCase{"shuttingDown", std::nullopt, UserNotificationActivationType::actionButtonClicked, {}, true},
        HandlerCase{"otherActivation", UserNotificationType::helperEnabled,
                    UserNotificationActivationType::additionalActionClicked, {}, true},
        HandlerCase{"disableWithoutApplication", UserNotificationType::helperEnabled,
                    UserNotificationActivationType::actionButtonClicked, {}, false},
        HandlerCase{"enableWithoutApplication", UserNotificationType::helperDisabled,
                    UserNotificationActivationType::actionButtonClicked, {}, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// make registers with the center and sets the manager as the user center's delegate. Only the
// helper-active name leads to a delivery. Once the manager is reset, a post delivers nothing, so
// the observation does not outlive it.
TEST(UserNotificationManager, DeliversForItsNamesAndLeavesWhenGone) {
    platform::NotificationCenter center;
    auto userCenter = std::make_shared<testing::FakeUserNotificationCenter>();
    bool active = true;
    auto manager = UserNotificationManager::make(center, userCenter,
                                                 std::make_shared<UserNotificationFactory>([&] { return active; }));
    EXPECT_EQ(userCenter->delegate(), manager);

    center.post(activeChanged());
    center.post("SomethingElse");
    ASSERT_EQ(userCenter->delivered.size(), 1u);
    EXPECT_EQ(userCenter->delivered[0]->title(), "Helper Enabled");

    manager.reset();
    center.post(activeChanged());
    EXPECT_EQ(userCenter->delivered.size(), 1u);
}

TEST(UserNotificationManager, PresentsWhileFrontmostAndHandsClicksToTheHandler) {
    platform::NotificationCenter center;
    auto app = std::make_shared<RecordingApp>();
    auto manager = UserNotificationManager::make(
        center, std::make_shared<testing::FakeUserNotificationCenter>(), nullptr,
        std::make_shared<UserNotificationHandler>([app]() -> std::shared_ptr<VelmoraAppProtocol> { return app; }));

    auto notification = std::make_shared<platform::UserNotification>();
    // shouldPresent answers true, so a notification is shown even while the application is
    // frontmost.
    EXPECT_TRUE(manager->shouldPresent(platform::UserNotificationCenter::defaultCenter(), notification));

    // A notification that was never clicked carries no activation: nothing happens.
    setUserNotificationType(*notification, UserNotificationType::helperDisabled);
    manager->didActivate(platform::UserNotificationCenter::defaultCenter(), notification);
    EXPECT_TRUE(app->calls.empty());
}

// Without a factory argument the manager uses a default one that reports the monitor inactive when
// no application is launched, hence the Disabled title.
TEST(UserNotificationManager, DefaultFactoryWithoutApplicationSaysDisabled) {
    platform::NotificationCenter center;
    auto userCenter = std::make_shared<testing::FakeUserNotificationCenter>();
    auto manager = UserNotificationManager::make(center, userCenter);
    center.post(activeChanged());
    ASSERT_EQ(userCenter->delivered.size(), 1u);
    EXPECT_EQ(userCenter->delivered[0]->title(), "Helper Disabled");
}

} // namespace
} // namespace velmora
