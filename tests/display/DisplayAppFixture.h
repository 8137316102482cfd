/*
 * Test doubles and a gtest fixture that display tests launch the main application over.
 * StubPresentationSource returns fixed classified windows and records each hand-over, while
 * SourceLookupMonitorFactory always returns its one SourceLookupMonitor and gives it the sources
 * it is handed. DisplayAppFixture builds the platform state in SetUp, and launch() then wires the
 * fixture's Keynote and PowerPoint stubs, monitor factory, FakeLogger and NiceMock error handler
 * into an ApplicationConfiguration. Tests act through the published application and read results
 * from the stubs' recorded commands, the monitor's sources and logMessages().
 */
#pragma once
// The set-up of poll display tests: manual dispatch on the test thread, a desktop with two
// 1920x1080 screens, settings in memory, and a launched application object (its logger, error
// handler and a monitor that finds the test's presentation sources), published for the process.
#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/core/app/VelmoraApp.h"
#include "framework/display/screen/ScreenDisplay.h"
#include "framework/display/window/ApplicationWindowProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactoryProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/source/PresentationSource.h"
#include "platform/appkit/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FakeLogger.h"
#include "tests/support/StubApplicationWindow.h"
#include "tests/support/MockErrorHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velmora::testing {

// A presentation source with fixed classified windows that records the commands it gets.
class StubPresentationSource final : public PresentationSource {
public:
    // The identifier becomes the source's metadata; windows default to none.
    explicit StubPresentationSource(std::string identifier, ClassifiedWindows windows = {})
        : metadata_(std::move(identifier)), windows_(std::move(windows)) {}

    // Changes what later screens() calls build from.
    void setWindows(ClassifiedWindows windows) { windows_ = std::move(windows); }

    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> currentSlide() const override { return nullptr; }
    // The single-action form forwards as a one-element list, so both entry points count
    // activations the same way.
    void activatePresentation(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                              PresentationAction withAction) const override {
        activatePresentationWithActions(std::move(fromSlide), {withAction});
    }
    // Each hand-over brings the application to the front once, with its commands or none.
    void activatePresentationWithActions(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                                         const std::vector<PresentationAction>& withActions) const override {
        // Counts one activation per call, even with an empty action list. Each action is recorded
        // with the slide number, or -1 when no slide is given.
        ++activations;
        for (const auto action : withActions) commands.push_back({fromSlide ? fromSlide->number() : -1, action});
    }
    // Ignores the source id and builds a new DisplaySet from the current windows on every call.
    std::shared_ptr<const DisplaySetProtocol> screens(SlideSourceId) const override {
        return std::make_shared<DisplaySet>(windows_);
    }

    // Defaulted equality lets tests compare recorded command vectors directly.
    struct Command {
        std::int64_t slide;
        PresentationAction action;
        bool operator==(const Command&) const = default;
    };
    // Mutable because recording happens in const overrides.
    mutable std::vector<Command> commands;
    mutable int activations = 0;

private:
    PresentationSourceMetadata metadata_;
    ClassifiedWindows windows_;
};

// A monitor that only finds sources by identifier.
class SourceLookupMonitor final : public PresentationChangeEventHandlerProtocol {
public:
    // Returns null once the delegate has been destroyed, since it is held only weakly.
    std::shared_ptr<PresentationChangeEventHandlerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    // Every lifecycle call does nothing and the monitor never reports itself active, so tests
    // exercise lookup alone.
    bool isActive() const override { return false; }
    void begin() override {}
    void stop() override {}
    void quit() override {}
    void pause() override {}
    void resume() override {}
    // Linear search by metadata identifier. The first match wins, and an unknown id gives null.
    std::shared_ptr<const PresentationSource> presentationSource(const std::string& id) const override {
        for (const auto& source : sources)
            if (source->metadata().identifier == id) return source;
        return nullptr;
    }

    PresentationSources sources;

private:
    std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate_;
};

class SourceLookupMonitorFactory final : public PresentationChangeEventHandlerFactoryProtocol {
public:
    // Every call returns the same monitor and replaces its sources with the latest list. Tests can
    // therefore reach what the application uses through monitorFactory->monitor.
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler(
        PresentationSources withSources) const override {
        monitor->sources = std::move(withSources);
        return monitor;
    }
    const std::shared_ptr<SourceLookupMonitor> monitor = std::make_shared<SourceLookupMonitor>();
};

inline const std::string keynoteId = "com.apple.iWork.Keynote";
inline const std::string powerPointId = "com.microsoft.Powerpoint";

// Screen 1 at the left, screen 2 at its right (window server space, y down).
inline const platform::Rect leftScreenBounds{0, 0, 1920, 1080};
// Starts at x = 1920, where the left screen ends; both screens cover y from 0 to 1080.
inline const platform::Rect rightScreenBounds{1920, 0, 1920, 1080};

class DisplayAppFixture : public ::testing::Test {
protected:
    // The manual backend runs queued work only when a test drives it. The exit hook swallows exits
    // so that terminating the application does not end the test process.
    void SetUp() override {
        platform::dispatch::useManualBackend();
        auto desktop = platform::Desktop::make();
        desktop->windowServer().addScreen({1, leftScreenBounds, 1});
        desktop->windowServer().addScreen({2, rightScreenBounds, 1});
        platform::Desktop::install(desktop);
        platform::UserDefaults::setStandard(
            std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>()));
        platform::Application::shared()->setExitHook([](int) {});
    }

    // The published application may still hold the error handler after the test. Expectations are
    // verified here, and the leak check is turned off for that object.
    void TearDown() override {
        ::testing::Mock::VerifyAndClearExpectations(errorHandler.get());
        ::testing::Mock::AllowLeak(errorHandler.get());
    }

    // Publishes the application object over these doubles (once per test process).
    void launch(std::shared_ptr<const WindowSetFactoryProtocol> windowSetFactory = nullptr,
                std::shared_ptr<const SpecsParserFactoryProtocol> specsParserFactory = nullptr) {
        // Observer mode is off, so no observer process is involved. The two stubs are passed as
        // the presentation sources, the same objects that the monitor later looks up.
        auto configuration = std::make_shared<ApplicationConfiguration>(
            std::move(windowSetFactory), std::move(specsParserFactory), monitorFactory, nullptr, nullptr, nullptr,
            nullptr, logger, errorHandler, /*noObserverMode*/ true, /*skipApplicationFolderCheck*/ true,
            /*noErrorCheckUpdate*/ false, PresentationSources{keynote, powerPoint});
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, configuration);
    }

    // Messages from one sender, in recorded order.
    std::vector<std::string> logMessages(const std::string& sender) const {
        std::vector<std::string> messages;
        for (const auto& record : logger->records())
            if (record.sender == sender) messages.push_back(record.message);
        return messages;
    }

    // Keynote shows its presenter view on the left screen and the presentation on the right. The
    // PowerPoint stub has only a presentation view, on the left.
    static ClassifiedWindows keynoteWindows() {
        return {{WindowClassification::presenterView, std::make_shared<StubApplicationWindow>(leftScreenBounds)},
                {WindowClassification::presentationView, std::make_shared<StubApplicationWindow>(rightScreenBounds)}};
    }

    std::shared_ptr<StubPresentationSource> keynote = std::make_shared<StubPresentationSource>(keynoteId, keynoteWindows());
    std::shared_ptr<StubPresentationSource> powerPoint = std::make_shared<StubPresentationSource>(
        powerPointId,
        ClassifiedWindows{{WindowClassification::presentationView, std::make_shared<StubApplicationWindow>(leftScreenBounds)}});
    std::shared_ptr<SourceLookupMonitorFactory> monitorFactory = std::make_shared<SourceLookupMonitorFactory>();
    std::shared_ptr<FakeLogger> logger = std::make_shared<FakeLogger>();
    std::shared_ptr<::testing::NiceMock<MockErrorHandler>> errorHandler =
        std::make_shared<::testing::NiceMock<MockErrorHandler>>();
};

} // namespace velmora::testing
