/*
 * Reads Keynote through scripting objects opened per call by `opener_` from the active
 * application's process identifier. `slide`, `endSlideShow` and `isPlayingSlideShow` share
 * `playingDocument`, which walks application, last window and document and then checks that a show
 * is playing. `slide` turns that document's current slide into a `SlideDetails` tagged with the
 * process. Window classification goes to `classifier_`, which is built on the same comparer the
 * constructor resolved.
 */
#include "framework/presentation/keynote/KeynoteSource.h"

#include "framework/display/ImageComparer.h"
#include "framework/presentation/host/PresentationHost.h"
#include "framework/presentation/keynote/KeynoteScripting.h"

namespace velmora {

// `presentationViewImageComparer_` is declared before `classifier_`, so the classifier receives
// the already resolved, non-null comparer and both use one instance.
KeynoteSource::KeynoteSource(std::shared_ptr<const ImageComparerProtocol> presentationViewImageComparer,
                             ScriptingApplicationOpener opener, std::shared_ptr<const PresentationHostProtocol> host,
                             KeynoteWindowClassifier::ErrorHandlerLookup errorHandler)
    : metadata_(bundleIdentifier),
      presentationViewImageComparer_(presentationViewImageComparer ? std::move(presentationViewImageComparer)
                                                                   : std::make_shared<ImageComparer>()),
      opener_(opener ? std::move(opener) : defaultScriptingApplicationOpener()), host_(std::move(host)),
      classifier_(presentationViewImageComparer_, std::move(errorHandler)) {}

// This is the same process-wide picture the classifier uses by default, so a first call here may
// do the one decode for both.
std::shared_ptr<const Image> KeynoteSource::previewViewCGImage() {
    return KeynotePresenterViewPicture::bundled()->image();
}

// Only the process identifier reaches the opener; when it gives null, every public operation
// returns without effect.
std::shared_ptr<platform::ScriptingApplication> KeynoteSource::open(const ActiveApplicationProtocol& application) const {
    return opener_(application.processIdentifier());
}

// Each step returns null as soon as a member or object is missing, so callers need only one null
// test.
std::shared_ptr<platform::ScriptingObject> KeynoteSource::playingDocument(platform::ScriptingApplication& keynote) {
    if (!keynote.respondsTo(KeynoteApplication::windows)) return nullptr;
    const auto windows = keynote.elements(KeynoteApplication::windows);
    if (windows.empty()) return nullptr;
    // Only the last window in the list is consulted; earlier windows are not searched.
    const auto& window = windows.back();
    if (!window || !window->respondsTo(KeynoteWindow::document)) return nullptr;
    auto document = window->objectProperty(KeynoteWindow::document);
    if (!document) return nullptr;
    // The playing flag is read only after a document was found; a missing `playing` member counts
    // the same as false.
    if (!keynote.respondsTo(KeynoteApplication::playing) || !readBoolean(keynote, KeynoteApplication::playing)) {
        return nullptr;
    }
    if (!keynote.isRunning()) return nullptr;
    return document;
}

// The application details are optional: name without version, for example, leaves `details` null
// but still yields a slide.
std::shared_ptr<const SlideDetailsProtocol> KeynoteSource::slide(const ActiveApplicationProtocol& fromActiveApplication) const {
    auto keynote = open(fromActiveApplication);
    if (!keynote) return nullptr;

    std::shared_ptr<const SlideSourceDetailsProtocol> details;
    if (keynote->respondsTo(KeynoteApplication::name)) {
        std::string name = readText(*keynote, KeynoteApplication::name);
        if (keynote->respondsTo(KeynoteApplication::version)) {
            details = std::make_shared<SlideSourceDetails>(std::move(name), readText(*keynote, KeynoteApplication::version));
        }
    }

    // A missing playing document ends the read even when name and version were read.
    auto document = playingDocument(*keynote);
    if (!document) return nullptr;

    std::optional<platform::Url> file;
    // Without a `file` member the URL stays none, so `PresentationDetails` reports no URL.
    if (document->respondsTo(KeynoteDocument::file)) file = document->property(KeynoteDocument::file).urlValue();

    if (!document->respondsTo(KeynoteDocument::currentSlide)) return nullptr;
    auto current = document->objectProperty(KeynoteDocument::currentSlide);
    if (!current) return nullptr;

    // Reading keeps Keynote in front.
    keynote->activate();

    // Without a number there is no slide to report or compare.
    if (!current->respondsTo(KeynoteSlide::slideNumber)) return nullptr;
    // This number is what the monitor compares between ticks to decide whether the slide changed.
    const auto number = readInteger(*current, KeynoteSlide::slideNumber);

    // The notes are shared with Keynote, not copied: they are read on every tick and can be long.
    std::shared_ptr<const std::string> notes;
    if (current->respondsTo(KeynoteSlide::presenterNotes)) {
        // A missing notes member or a null rich text leaves `notes` null, which `SlideDetails`
        // reads as empty notes.
        if (auto richText = current->objectProperty(KeynoteSlide::presenterNotes)) notes = richText->getText();
    }

    // The identifier comes from the active application's process, not from anything Keynote
    // reports.
    auto source = std::make_shared<SlideSource>(SlideSourceId::pid(fromActiveApplication.processIdentifier()),
                                                std::move(details));
    return std::make_shared<SlideDetails>(std::make_shared<PresentationDetails>(std::move(file)), number,
                                          std::move(notes), std::move(source));
}

// Unlike `endSlideShow`, this does not test for a playing show; the command is sent whenever
// Keynote answers to it.
void KeynoteSource::showNextSlide(const ActiveApplicationProtocol& fromActiveApplication) const {
    auto keynote = open(fromActiveApplication);
    if (!keynote) return;
    // Logging needs both a resolved host and its logger; either missing skips only the log line.
    if (auto host = PresentationHost::resolve(host_)) {
        if (auto logger = host->logger()) logger->log(LogLevel::debug, *this, "triggering next slide");
    }
    keynote->activate();
    if (keynote->respondsTo(KeynoteApplication::showNext)) keynote->send(KeynoteApplication::showNext);
}

void KeynoteSource::showPreviousSlide(const ActiveApplicationProtocol& fromActiveApplication) const {
    auto keynote = open(fromActiveApplication);
    if (!keynote) return;
    keynote->activate();
    if (keynote->respondsTo(KeynoteApplication::showPrevious)) keynote->send(KeynoteApplication::showPrevious);
}

// Keynote is activated before the playing test, so it comes to the front even when no show plays.
void KeynoteSource::endSlideShow(const ActiveApplicationProtocol& fromActiveApplication) const {
    auto keynote = open(fromActiveApplication);
    if (!keynote) return;
    keynote->activate();
    auto document = playingDocument(*keynote);
    if (!document) return;
    if (document->respondsTo(KeynoteDocument::stop)) document->send(KeynoteDocument::stop);
}

bool KeynoteSource::isPlayingSlideShow(const ActiveApplicationProtocol& application) const {
    // The same test as slide reading, without bringing Keynote to the front.
    auto keynote = open(application);
    // `open` is tried first, so a null application short-circuits before `playingDocument` is
    // called.
    return keynote && playingDocument(*keynote) != nullptr;
}

ClassifiedWindows KeynoteSource::classifyWindows(const ApplicationWindows& windows) const {
    return classifier_.classifyWindows(windows);
}

} // namespace velmora
