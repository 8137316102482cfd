// Classification of Keynote's windows by how much their screens look like the presenter view.
// Captures here carry their difference from the reference picture, so each case states the
// ranking directly.
#include "framework/presentation/keynote/KeynoteWindowClassifier.h"
#include "framework/display/ImageComparer.h"
#include "tests/support/MockErrorHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <thread>

namespace velmora {
namespace {

using ::testing::_;

// Every window reports the same bounds, layer and number, so in `describe` output only the title
// tells windows apart. The fixture's screen map tells them apart by address instead.
class Window final : public ApplicationWindowProtocol {
public:
    explicit Window(std::string title) : name_(std::move(title)) {}
    platform::Rect bounds() const override { return platform::Rect(0, 0, 1920, 1080); }
    std::int64_t layer() const override { return 0; }
    const std::string& name() const override { return name_; }
    std::int64_t number() const override { return 1; }

private:
    std::string name_;
};

// A capture whose difference from any other picture is `difference`.
class Capture final : public Image {
public:
    // The difference is fixed at construction. `CaptureComparer` reads it from whichever capture
    // is handed in as the first image.
    explicit Capture(double difference) : difference_(difference) {}
    double difference() const { return difference_; }
    std::int64_t height() const override { return 1; }
    platform::FilterImage ciImage() const override { return {}; }
    std::int64_t width() const override { return 1; }
    std::int64_t bitsPerComponent() const override { return 8; }
    std::int64_t bytesPerRow() const override { return 4; }
    void drawTo(platform::BitmapContext&) const override {}

private:
    double difference_;
};

class CaptureComparer final : public ImageComparerProtocol {
public:
    // The result depends only on the first image. The reference capture always reads 0, so the
    // rankings below only come out as stated when the screen's capture is the first argument. A
    // non-`Capture` image makes the reference `dynamic_cast` throw `std::bad_cast`.
    double compareImage(const Image& image, const Image&) const override {
        return dynamic_cast<const Capture&>(image).difference();
    }
};

// A screen showing something `difference` away from the presenter view; no capture when empty.
class Screen final : public Display {
public:
    // An empty difference stands for a screen that exists but yields no capture. That is a
    // different case from a window with no screen at all.
    explicit Screen(std::optional<double> difference) : difference_(difference) {}
    std::uint32_t displayId() const override { return 1; }
    platform::Rect frame() const override { return {}; }
    // Each call builds a new `Capture` carrying the same difference, or returns null when the
    // difference is empty.
    std::shared_ptr<const Image> image() const override {
        return difference_ ? std::make_shared<Capture>(*difference_) : nullptr;
    }

private:
    std::optional<double> difference_;
};

using WindowPointer = std::shared_ptr<const ApplicationWindowProtocol>;

class KeynoteWindowClassifierTest : public ::testing::Test {
protected:
    // Places the window on a screen (none: the window has no screen).
    WindowPointer window(const std::string& title, std::shared_ptr<const Display> screen) {
        // The map is keyed by the window's address. The returned `shared_ptr` keeps the window
        // alive, so that address stays unique and valid for the whole test.
        auto made = std::make_shared<Window>(title);
        screens[made.get()] = std::move(screen);
        return made;
    }
    // `std::nullopt` here yields a screen without a capture, while the other overload with a null
    // display yields no screen.
    WindowPointer window(const std::string& title, std::optional<double> difference) {
        return window(title, std::make_shared<Screen>(difference));
    }

    // The error handler given to the classifier is always the fixture's strict mock, so any report
    // a test does not expect fails it. The screen lookup uses `at`, which throws
    // `std::out_of_range` for a window not made through `window()`.
    KeynoteWindowClassifier classifier(std::shared_ptr<const KeynotePresenterViewPicture> picture = nullptr) {
        return KeynoteWindowClassifier(
            std::make_shared<CaptureComparer>(), [this] { return errors; },
            picture ? std::move(picture) : reference,
            [this](const ApplicationWindowProtocol& shown) { return screens.at(&shown); });
    }

    // "presenterView Presenter, presentationView Slides"
    static std::string describe(const ClassifiedWindows& classified) {
        // Entries are joined with ", " in the order the classifier returns them. An empty result
        // gives "".
        std::string text;
        for (const auto& entry : classified) {
            if (!text.empty()) text += ", ";
            switch (entry.classification) {
                case WindowClassification::presentationView: text += "presentationView "; break;
                case WindowClassification::presenterView: text += "presenterView "; break;
                case WindowClassification::nonPresentationView: text += "nonPresentationView "; break;
            }
            text += entry.window->name();
        }
        return text;
    }

    // The default reference picture is a capture whose difference reads 0, so ranking rests only
    // on each screen's own difference.
    std::shared_ptr<KeynotePresenterViewPicture> reference =
        std::make_shared<KeynotePresenterViewPicture>([] { return std::make_shared<Capture>(0.0); });
    std::map<const ApplicationWindowProtocol*, std::shared_ptr<const Display>> screens;
    // Being a `StrictMock`, any `track` call without a matching `EXPECT_CALL` is a failure.
    std::shared_ptr<::testing::StrictMock<testing::MockErrorHandler>> errors =
        std::make_shared<::testing::StrictMock<testing::MockErrorHandler>>();
};

TEST_F(KeynoteWindowClassifierTest, OneWindowIsThePresentationViewWithoutAnyCapture) {
    auto only = std::make_shared<Window>("Slides");
    // No error handler is given, and the screen lookup fails the test if it is ever called. A
    // single window must therefore be classified without looking at any screen or capture.
    KeynoteWindowClassifier lone(std::make_shared<CaptureComparer>(), {}, reference,
                                 [](const ApplicationWindowProtocol&) -> std::shared_ptr<const Display> {
                                     ADD_FAILURE() << "no screen is looked at for a single window";
                                     return nullptr;
                                 });
    EXPECT_EQ(describe(lone.classifyWindows({only})), "presentationView Slides");
    // An empty window list classifies to an empty result.
    EXPECT_EQ(describe(lone.classifyWindows({})), "");
}

TEST_F(KeynoteWindowClassifierTest, TwoWindowsMostAlikeFirstAsPresenterView) {
    // A smaller difference means more alike. Presenter at 4 ranks ahead of Slides at 900 and comes
    // first in the result, even though it comes second in the input.
    auto slides = window("Slides", 900.0);
    auto presenter = window("Presenter", 4.0);
    EXPECT_EQ(describe(classifier().classifyWindows({slides, presenter})),
              "presenterView Presenter, presentationView Slides");
}

TEST_F(KeynoteWindowClassifierTest, ThreeWindowsTheMiddleOneIsNoPresentationView) {
    // Ranked 4, 300, 900: the most alike is the presenter view, the least alike is the
    // presentation view, and the one between is neither.
    auto slides = window("Slides", 900.0);
    auto document = window("Document", 300.0);
    auto presenter = window("Presenter", 4.0);
    EXPECT_EQ(describe(classifier().classifyWindows({slides, document, presenter})),
              "presenterView Presenter, nonPresentationView Document, presentationView Slides");
}

TEST_F(KeynoteWindowClassifierTest, WindowsWithoutScreenOrCaptureDropOut) {
    // A null display means the window has no screen, while `std::nullopt` gives a screen that
    // returns no capture. Both are left out of the result.
    auto unplaced = window("Unplaced", std::shared_ptr<const Display>());
    auto uncaptured = window("Uncaptured", std::nullopt);
    auto slides = window("Slides", 900.0);
    EXPECT_EQ(describe(classifier().classifyWindows({unplaced, slides})), "presenterView Slides")
        << "a lone survivor is the presenter view, and there is no presentation view";
    // With both windows dropped nothing survives, and the result is empty rather than a fallback
    // classification.
    EXPECT_EQ(describe(classifier().classifyWindows({unplaced, uncaptured})), "");
}

TEST_F(KeynoteWindowClassifierTest, TwoWindowsOnOneScreenKeepTheirOrder) {
    // One screen serves both windows, so their differences tie at 37. The case checks that ties
    // keep input order, with the first listed window becoming the presenter view.
    auto shared = std::make_shared<Screen>(37.0);
    auto first = window("First", shared);
    auto second = window("Second", shared);
    EXPECT_EQ(describe(classifier().classifyWindows({first, second})), "presenterView First, presentationView Second");
    EXPECT_EQ(describe(classifier().classifyWindows({second, first})), "presenterView Second, presentationView First");
}

TEST_F(KeynoteWindowClassifierTest, DifferencesThatAreNoNumbersRankLeastAlike) {
    // Presenter at 4 ranks first and Slides at 900 next. NaN (Broken) and infinity (Unreadable)
    // both rank after every finite difference, and Broken comes before Unreadable as in the input.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto broken = window("Broken", nan);
    auto slides = window("Slides", 900.0);
    auto unreadable = window("Unreadable", std::numeric_limits<double>::infinity());
    auto presenter = window("Presenter", 4.0);
    EXPECT_EQ(describe(classifier().classifyWindows({broken, slides, unreadable, presenter})),
              "presenterView Presenter, nonPresentationView Slides, nonPresentationView Broken, "
              "presentationView Unreadable");
}

TEST_F(KeynoteWindowClassifierTest, MissingReferencePictureIsReportedOnceAndClassifiesNothing) {
    // The picture factory returns null, standing for a reference picture that cannot be found.
    auto missing = std::make_shared<KeynotePresenterViewPicture>([] { return std::shared_ptr<const Image>(); });
    auto slides = window("Slides", 900.0);
    auto presenter = window("Presenter", 4.0);
    // `WillOnce` under a strict mock allows exactly one report across all three classifiers below,
    // which share the same `missing` picture. The report must name the file "presenter-view.png".
    EXPECT_CALL(*errors, track(::testing::A<const platform::Error&>(), _)).WillOnce([](const platform::Error& error, const auto&) {
        EXPECT_NE(error.localizedDescription().find("presenter-view.png"), std::string::npos);
    });
    EXPECT_EQ(describe(classifier(missing).classifyWindows({slides, presenter})), "");
    EXPECT_EQ(describe(classifier(missing).classifyWindows({slides, presenter})), "");
    // A single window is classified before any picture is needed, so even a missing reference
    // gives a presentation view here.
    EXPECT_EQ(describe(classifier(missing).classifyWindows({slides})), "presentationView Slides")
        << "one window needs no picture";
}

TEST_F(KeynoteWindowClassifierTest, UndecodableReferencePictureIsReportedOnce) {
    // The file name carries the run's random seed, so runs with different seeds use different
    // files in the shared temp directory.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora-presenter-view-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                       ".png");
    // The file is written with text that is not PNG data. `pngFile` then has to fail when it
    // decodes it.
    std::ofstream(path) << "not a PNG";
    auto undecodable = std::make_shared<KeynotePresenterViewPicture>(KeynotePresenterViewPicture::pngFile(path));
    auto slides = window("Slides", 900.0);
    auto presenter = window("Presenter", 4.0);

    // Nowhere to report at first: the report waits for a classification that has a handler.
    KeynoteWindowClassifier silent(std::make_shared<CaptureComparer>(), {}, undecodable,
                                   [this](const ApplicationWindowProtocol& shown) { return screens.at(&shown); });
    EXPECT_EQ(describe(silent.classifyWindows({slides, presenter})), "");

    // One report in total across the two classifications with a handler, even though the earlier
    // silent classification hit the same failure first.
    EXPECT_CALL(*errors, track(::testing::A<const platform::Error&>(), _)).Times(1);
    EXPECT_EQ(describe(classifier(undecodable).classifyWindows({slides, presenter})), "");
    EXPECT_EQ(describe(classifier(undecodable).classifyWindows({slides, presenter})), "");
    // The temp file is removed only after all expectations, because `EXPECT_*` failures do not
    // leave the test early.
    std::filesystem::remove(path);
}

TEST_F(KeynoteWindowClassifierTest, ReferencePictureIsMadeOnceWhenThreadsAskTogether) {
    // This picture is used only here, outside any classifier. It checks `image()` directly.
    KeynotePresenterViewPicture picture([] { return std::make_shared<Capture>(0.0); });
    std::shared_ptr<const Image> first, second;
    std::thread one([&] { first = picture.image(); });
    std::thread two([&] { second = picture.image(); });
    one.join();
    two.join();
    ASSERT_NE(first, nullptr);
    // `shared_ptr` equality compares addresses. Matching pointers show both threads received one
    // object rather than two equal ones.
    EXPECT_EQ(first, second) << "both threads get the one picture";
    // A later call still returns that object, so the picture is kept after it is first made.
    EXPECT_EQ(picture.image(), first);
}

TEST_F(KeynoteWindowClassifierTest, RealComparisonAgainstAPresenterViewColumn) {
    // Dark column like the presenter view, a light slide, and the reference itself.
    auto column = [](platform::Rgba colour) {
        // Each column is a 4 by 90 bitmap filled with one colour and wrapped as an `Image`.
        auto bitmap = std::make_shared<platform::BitmapImage>(4, 90);
        bitmap->fill(colour);
        return BitmapImageAdapter::make(bitmap);
    };
    auto picture = std::make_shared<KeynotePresenterViewPicture>(
        [&] { return column(platform::Rgba::opaque(28, 28, 30)); });
    // Unlike `Screen`, this display returns a fixed real image, so the comparison runs on actual
    // pixels.
    struct Shows final : Display {
        explicit Shows(std::shared_ptr<const Image> shown) : shown_(std::move(shown)) {}
        std::uint32_t displayId() const override { return 1; }
        platform::Rect frame() const override { return {}; }
        std::shared_ptr<const Image> image() const override { return shown_; }
        std::shared_ptr<const Image> shown_;
    };
    auto slides = window("Slides", std::make_shared<Shows>(column(platform::Rgba::opaque(245, 245, 240))));
    auto presenter = window("Presenter", std::make_shared<Shows>(column(platform::Rgba::opaque(28, 28, 30))));
    // No comparer is passed. The expected ranking must then come from comparing the bitmaps
    // themselves rather than from a difference carried by a capture.
    KeynoteWindowClassifier real(nullptr, {}, picture,
                                 [this](const ApplicationWindowProtocol& shown) { return screens.at(&shown); });
    EXPECT_EQ(describe(real.classifyWindows({slides, presenter})), "presenterView Presenter, presentationView Slides");
}

} // namespace
} // namespace velmora
