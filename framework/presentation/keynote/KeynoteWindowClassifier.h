#pragma once
// Tells Keynote's windows apart by what their screens show, never by title: each window's screen
// is captured and its leftmost pixel column compared with the bundled picture of Keynote's
// presenter view. The most alike is the presenter view, the least alike the presentation view,
// any between are other windows. No threshold takes part, only the order of the differences.
// Immutable; called on the main thread.
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/display/Image.h"
#include "framework/display/ImageComparerProtocol.h"
#include "framework/display/screen/Display.h"
#include "framework/display/window/ApplicationWindowCollectionIdentifierProtocol.h"
#include "framework/display/window/DisplaySet.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

// The reference picture of Keynote's presenter view, decoded on first use (once, even when
// threads ask at the same moment) and kept from then on. A picture that cannot be had is
// reported once, by the first classification that has somewhere to report it. Any thread.
class KeynotePresenterViewPicture {
public:
    using Loader = std::function<std::shared_ptr<const Image>()>;

    static inline const std::string resourceName = "presenter-view.png";

    // `loader` is called at most once; it returns null when the picture cannot be had.
    explicit KeynotePresenterViewPicture(Loader loader);
    KeynotePresenterViewPicture(const KeynotePresenterViewPicture&) = delete;
    KeynotePresenterViewPicture& operator=(const KeynotePresenterViewPicture&) = delete;

    // The framework bundle's "presenter-view.png": one per process, never destroyed.
    static const std::shared_ptr<KeynotePresenterViewPicture>& bundled();
    // Decodes the PNG file at `path`.
    static Loader pngFile(std::string path);

    // Null when the picture is missing or cannot be decoded.
    std::shared_ptr<const Image> image() const;
    // True for exactly one caller, and only when the picture cannot be had.
    bool claimFailureReport() const;

private:
    const Loader loader_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const Image> image_;  // written once under once_
    mutable std::atomic<bool> failureReported_{false};
};

class KeynoteWindowClassifier final {
public:
    // The screen of a window; by default the window's own display().
    using DisplayLookup = std::function<std::shared_ptr<const Display>(const ApplicationWindowProtocol& window)>;
    // Where a missing reference picture is reported; looked up when it happens.
    using ErrorHandlerLookup = std::function<std::shared_ptr<ErrorHandlerProtocol>()>;

    // The error reported, once, when the reference picture is missing or cannot be decoded.
    static platform::Error missingReferencePictureError();

    // Empty arguments mean: an ImageComparer with the default extractor, no error reporting, the
    // bundled reference picture and each window's display().
    explicit KeynoteWindowClassifier(std::shared_ptr<const ImageComparerProtocol> comparer = nullptr,
                                     ErrorHandlerLookup errorHandler = {},
                                     std::shared_ptr<const KeynotePresenterViewPicture> presenterViewPicture = nullptr,
                                     DisplayLookup display = {});

    const std::shared_ptr<const ImageComparerProtocol>& comparer() const { return comparer_; }

    // One window is the presentation view, without any capture. Otherwise every window whose
    // screen and capture exist is measured (one capture and one comparison per window, even on a
    // shared screen) and the result lists them most alike first: the first as presenter view,
    // the last (when there are two or more) as presentation view, the rest as other windows.
    // Equal differences keep the input order. Without the reference picture two or more windows
    // give an empty result, and the failure is reported once.
    ClassifiedWindows classifyWindows(const ApplicationWindows& windows) const;

private:
    void reportMissingPicture() const;

    const std::shared_ptr<const ImageComparerProtocol> comparer_;
    const ErrorHandlerLookup errorHandler_;
    const std::shared_ptr<const KeynotePresenterViewPicture> presenterViewPicture_;
    const DisplayLookup display_;
};

} // namespace velmora
