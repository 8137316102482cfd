/*
 * A reference picture is loaded lazily, at most once, through its loader. The process-wide
 * instance finds "presenter-view.png" in the framework bundle and decodes it as PNG. The
 * classifier takes that picture and the display of each window, and scores each window's capture
 * with the comparer. It sorts the scores from most to least alike and gives each window a role by
 * its position. A missing picture is reported through an atomic claim, so only one report is ever
 * sent.
 */
#include "framework/presentation/keynote/KeynoteWindowClassifier.h"

#include "framework/core/app/VelmoraBundles.h"
#include "framework/core/errors/VelmoraError.h"
#include "framework/display/ImageComparer.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/PngDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velmora {

// The loader is only stored here; it first runs when `image()` is called.
KeynotePresenterViewPicture::KeynotePresenterViewPicture(Loader loader) : loader_(std::move(loader)) {}

// The function-local static is initialised once, even with concurrent first calls, and the heap
// object is never deleted.
const std::shared_ptr<KeynotePresenterViewPicture>& KeynotePresenterViewPicture::bundled() {
    // Leaked: classifications may still run while the process exits.
    static const auto* picture = new std::shared_ptr<KeynotePresenterViewPicture>(
        std::make_shared<KeynotePresenterViewPicture>([]() -> std::shared_ptr<const Image> {
            const auto& bundle = VelmoraBundles::framework();
            // A missing bundle or resource URL gives null, which `image()` keeps as the missing
            // picture.
            if (!bundle) return nullptr;
            const auto url = bundle->urlForResource(resourceName);
            if (!url) return nullptr;
            return pngFile(url->path())();
        }));
    return *picture;
}

KeynotePresenterViewPicture::Loader KeynotePresenterViewPicture::pngFile(std::string path) {
    // The path is moved into the closure; decoding happens only when the loader is called.
    return [path = std::move(path)]() { return BitmapImageAdapter::make(platform::PngDecoder::decodeFile(path)); };
}

std::shared_ptr<const Image> KeynotePresenterViewPicture::image() const {
    // Concurrent first callers block until the loader returns; an empty loader leaves `image_`
    // null for good.
    std::call_once(once_, [this] {
        auto loaded = loader_ ? loader_() : nullptr;
        // A picture without pixels compares as nothing; treat it as missing.
        if (loaded && (loaded->width() <= 0 || loaded->height() <= 0)) loaded = nullptr;
        image_ = std::move(loaded);
    });
    return image_;
}

// With a picture present the flag is not touched. Otherwise `exchange` returns the previous value,
// so only the first caller sees false and claims the report.
bool KeynotePresenterViewPicture::claimFailureReport() const {
    if (image()) return false;
    return !failureReported_.exchange(true);
}

platform::Error KeynoteWindowClassifier::missingReferencePictureError() {
    platform::Dictionary userInfo;
    userInfo.set(platform::NSLocalizedDescriptionKey, "The reference picture \"" + KeynotePresenterViewPicture::resourceName +
                                                          "\" of Keynote's presenter view is missing or cannot be decoded.");
    // When `VelmoraError::domain()` has no value, the domain falls back to "Velmora"; the code is
    // always 0.
    return platform::Error(VelmoraError::domain().value_or("Velmora"), 0, std::move(userInfo));
}

KeynoteWindowClassifier::KeynoteWindowClassifier(std::shared_ptr<const ImageComparerProtocol> comparer,
                                                 ErrorHandlerLookup errorHandler,
                                                 std::shared_ptr<const KeynotePresenterViewPicture> presenterViewPicture,
                                                 DisplayLookup display)
    : comparer_(comparer ? std::move(comparer) : std::make_shared<const ImageComparer>()),
      errorHandler_(std::move(errorHandler)),
      presenterViewPicture_(presenterViewPicture ? std::move(presenterViewPicture)
                                                 : KeynotePresenterViewPicture::bundled()),
      display_(display ? std::move(display)
                       : [](const ApplicationWindowProtocol& window) { return window.display(); }) {}

// The handler is looked up on every call rather than stored, so one installed later is still
// found.
void KeynoteWindowClassifier::reportMissingPicture() const {
    auto handler = errorHandler_ ? errorHandler_() : nullptr;
    // Claimed only with a handler at hand, so a later call with one still reports.
    if (handler && presenterViewPicture_->claimFailureReport()) handler->track(missingReferencePictureError());
}

ClassifiedWindows KeynoteWindowClassifier::classifyWindows(const ApplicationWindows& windows) const {
    // One window is handled before the picture is read, so a single window never triggers a decode
    // or a failure report.
    if (windows.size() == 1) {
        if (!windows.front()) return {};
        return {{WindowClassification::presentationView, windows.front()}};
    }
    if (windows.empty()) return {};

    // The first call may decode the picture on this thread.
    const auto reference = presenterViewPicture_->image();
    if (!reference) {
        reportMissingPicture();
        return {};
    }

    struct Measurement {
        std::shared_ptr<const ApplicationWindowProtocol> window;
        double difference;
    };
    std::vector<Measurement> measured;
    measured.reserve(windows.size());
    for (const auto& window : windows) {
        // Windows without a screen or a capture are dropped from the result, not listed as other
        // windows. Example: from three windows, one without a display, two are measured.
        if (!window) continue;
        const auto display = display_(*window);
        if (!display) continue;
        double difference = 0;
        {
            // Captures are whole screens; hold one at a time.
            const auto capture = display->image();
            if (!capture) continue;
            difference = comparer_->compareImage(*capture, *reference);
        }
        // A difference that is not a number ranks as the least alike, so the order stays total.
        if (std::isnan(difference)) difference = std::numeric_limits<double>::infinity();
        measured.push_back({window, difference});
    }

    // The sort is ascending by difference, so the most alike comes first; infinities from NaN sort
    // last and ties keep their input order.
    std::stable_sort(measured.begin(), measured.end(),
                     [](const Measurement& a, const Measurement& b) { return a.difference < b.difference; });

    ClassifiedWindows classified;
    classified.reserve(measured.size());
    // Example: with four measured windows the roles are presenter, other, other, presentation.
    // With one measured window (two given, one dropped) only the presenter view is assigned.
    for (std::size_t i = 0; i < measured.size(); ++i) {
        WindowClassification classification = WindowClassification::nonPresentationView;
        if (i == 0) {
            classification = WindowClassification::presenterView;
        } else if (i + 1 == measured.size()) {
            classification = WindowClassification::presentationView;
        }
        // The window is moved out because `measured` is not used after this loop.
        classified.push_back({classification, std::move(measured[i].window)});
    }
    return classified;
}

} // namespace velmora
