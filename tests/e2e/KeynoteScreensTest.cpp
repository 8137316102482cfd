// Which Keynote window shows the slides and which the presenter view, on the headless desktop of
// the demo scenarios: Keynote's windows are listed from the window server, each one's screen is
// captured and compared with the presenter-view picture delivered in the framework bundle.
#include "framework/display/screen/Display.h"
#include "framework/presentation/keynote/KeynoteSource.h"
#include "framework/presentation/keynote/KeynoteWindowClassifier.h"
#include "framework/presentation/source/ApplicationPresentationSource.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/Scenario.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::e2e {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The checkout: VELMORA_SOURCE_DIR, else two folders above this file.
std::string sourceDirectory() {
    if (auto fromEnvironment = environment("VELMORA_SOURCE_DIR"); !fromEnvironment.empty()) return fromEnvironment;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// Keynote as the presentation source sees it, its windows classified by the screenshot
// classifier.
class ClassifiedKeynote final : public ApplicationSourceProtocol {
public:
    explicit ClassifiedKeynote(KeynoteWindowClassifier classifier) : classifier_(std::move(classifier)) {}

    const PresentationSourceMetadata& metadata() const override { return keynote_.metadata(); }
    PresentationMetadataList openPresentations() const override { return keynote_.openPresentations(); }
    std::shared_ptr<const SlideDetailsProtocol> slide(const ActiveApplicationProtocol& application) const override {
        return keynote_.slide(application);
    }
    void showNextSlide(const ActiveApplicationProtocol& application) const override { keynote_.showNextSlide(application); }
    void showPreviousSlide(const ActiveApplicationProtocol& application) const override {
        keynote_.showPreviousSlide(application);
    }
    void endSlideShow(const ActiveApplicationProtocol& application) const override { keynote_.endSlideShow(application); }
    ClassifiedWindows classifyWindows(const ApplicationWindows& windows) const override {
        return classifier_.classifyWindows(windows);
    }

private:
    KeynoteSource keynote_;
    KeynoteWindowClassifier classifier_;
};

class KeynoteScreens : public ::testing::Test {
protected:
    void SetUp() override { platform::dispatch::useManualBackend(); }
    void TearDown() override { platform::Desktop::install(nullptr); }

    // Installs the scenario's desktop and starts its slide show; returns Keynote's process.
    pid_t startShow(const std::string& name) {
        auto loaded = platform::Scenario::load(sourceDirectory() + "/examples/" + name);
        EXPECT_TRUE(loaded) << loaded.error;
        if (!loaded) return 0;
        scenario = loaded.scenario;
        platform::Desktop::install(scenario->desktop());
        const auto& actions = scenario->actions();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].description.rfind("startSlideShow", 0) == 0) {
                scenario->perform(i);
                break;
            }
        }
        auto keynote = scenario->desktop()->firstApplication<platform::KeynoteSimulation>();
        EXPECT_TRUE(keynote && keynote->isPlaying());
        return keynote ? keynote->processIdentifier() : 0;
    }

    // The presenter-view picture of the built framework bundle, found the way the framework
    // finds its own resources.
    static std::shared_ptr<KeynotePresenterViewPicture> bundledPicture() {
        auto bundle = platform::Bundle::withPath(environment("VELMORA_BUILD_DIR") +
                                                 "/Velmora.app/Contents/Frameworks/Velmora.framework");
        auto url = bundle ? bundle->urlForResource(KeynotePresenterViewPicture::resourceName) : std::nullopt;
        EXPECT_TRUE(url) << "the bundle delivers " << KeynotePresenterViewPicture::resourceName;
        return std::make_shared<KeynotePresenterViewPicture>(
            KeynotePresenterViewPicture::pngFile(url ? url->path() : std::string()));
    }

    // "presenterView on 1, presentationView on 2": each classified window with its screen.
    static std::string screensOf(pid_t keynote) {
        ApplicationPresentationSource source(std::make_shared<ClassifiedKeynote>(
            KeynoteWindowClassifier(nullptr, {}, bundledPicture())));
        const auto screens = source.screens(SlideSourceId::pid(keynote));
        std::string text;
        for (const auto& entry : screens->classifiedWindows()) {
            if (!text.empty()) text += ", ";
            switch (entry.classification) {
                case WindowClassification::presentationView: text += "presentationView"; break;
                case WindowClassification::presenterView: text += "presenterView"; break;
                case WindowClassification::nonPresentationView: text += "nonPresentationView"; break;
            }
            const auto display = entry.window->display();
            text += display ? " on " + std::to_string(display->displayId()) : " on no screen";
        }
        return text;
    }

    std::shared_ptr<platform::Scenario> scenario;
};

TEST_F(KeynoteScreens, SlidesAndPresenterViewOnTwoScreens) {
    const pid_t keynote = startShow("keynote-five-slides.json");
    ASSERT_NE(keynote, 0);
    EXPECT_EQ(screensOf(keynote), "presenterView on 1, presentationView on 2");

    // The result follows the pictures, not the window server's order.
    auto& server = scenario->desktop()->windowServer();
    for (const auto& window : server.windowsOf(keynote))
        if (window.onScreen && window.content.rfind("slide", 0) == 0) server.orderFront(window.number);
    ASSERT_EQ(server.windowsOf(keynote).front().content.rfind("slide", 0), 0u);
    EXPECT_EQ(screensOf(keynote), "presenterView on 1, presentationView on 2");
}

TEST_F(KeynoteScreens, AThirdWindowOnAThirdScreenIsNeither) {
    const pid_t keynote = startShow("keynote-three-screens.json");
    ASSERT_NE(keynote, 0);
    EXPECT_EQ(screensOf(keynote), "presenterView on 1, nonPresentationView on 3, presentationView on 2");
}

} // namespace
} // namespace velmora::e2e
