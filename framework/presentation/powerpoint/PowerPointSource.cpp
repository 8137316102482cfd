/*
 * Implements the PowerPoint source by walking the scripting chain from the application through the
 * active presentation, slide-show window and slide-show view to the current slide, using follow so
 * that any missing member becomes null. slide gathers the path, slide number, notes and optional
 * application details into a SlideDetails. The three commands share sendToSlideShowView, and
 * isPlayingSlideShow repeats the walk without reading the slide. Every method opens PowerPoint
 * afresh through opener_ for the given process identifier.
 */
#include "framework/presentation/powerpoint/PowerPointSource.h"

#include "framework/presentation/powerpoint/PowerPointNotesCompiler.h"
#include "framework/presentation/powerpoint/PowerPointScripting.h"

namespace velmora {

namespace {

// The object under `member` when the object responds to it; null otherwise.
std::shared_ptr<platform::ScriptingObject> follow(const std::shared_ptr<platform::ScriptingObject>& object,
                                                  const char* member) {
    // A null object passes straight through, so calls can be nested and the first missing link
    // ends the whole chain.
    if (!object || !object->respondsTo(member)) return nullptr;
    return object->objectProperty(member);
}

} // namespace

// Defaults are filled in here, so notesTextCompiler_ and opener_ are never empty after
// construction.
PowerPointSource::PowerPointSource(std::shared_ptr<const PowerPointNotesCompilerProtocol> notesTextCompiler,
                                   ScriptingApplicationOpener opener)
    : metadata_(bundleIdentifier),
      notesTextCompiler_(notesTextCompiler ? std::move(notesTextCompiler)
                                           : std::make_shared<PowerPointNotesCompiler>()),
      opener_(opener ? std::move(opener) : defaultScriptingApplicationOpener()) {}

std::shared_ptr<const SlideDetailsProtocol> PowerPointSource::slide(
    const ActiveApplicationProtocol& fromActiveApplication) const {
    auto powerPoint = opener_(fromActiveApplication.processIdentifier());
    if (!powerPoint) return nullptr;

    // Stays null unless PowerPoint answers both name and version; a slide is still returned
    // without them.
    std::shared_ptr<const SlideSourceDetailsProtocol> details;
    if (powerPoint->respondsTo(PowerPointApplication::name)) {
        std::string name = readText(*powerPoint, PowerPointApplication::name);
        if (powerPoint->respondsTo(PowerPointApplication::version)) {
            details = std::make_shared<SlideSourceDetails>(std::move(name), readText(*powerPoint, PowerPointApplication::version));
        }
    }

    auto presentation = follow(powerPoint, PowerPointApplication::activePresentation);
    if (!presentation || !presentation->respondsTo(PowerPointPresentation::path)) return nullptr;
    const std::string path = readText(*presentation, PowerPointPresentation::path);

    // The active presentation is followed again from the application; a missing window, view or
    // current slide means no slide.
    auto window = follow(follow(powerPoint, PowerPointApplication::activePresentation), PowerPointPresentation::slideShowWindow);
    auto view = follow(window, PowerPointSlideShowWindow::slideshowView);
    auto current = follow(view, PowerPointSlideShowView::slide);
    if (!current) return nullptr;

    // A PowerPoint that no longer runs gives no slide, even when the chain above could be read.
    if (!powerPoint->isRunning()) return nullptr;

    auto notesPage = follow(current, PowerPointSlide::notesPage);
    if (!notesPage || !notesPage->respondsTo(PowerPointSlide::shapes)) return nullptr;
    const auto shapes = notesPage->elements(PowerPointSlide::shapes);

    if (!current->respondsTo(PowerPointSlide::slideNumber)) return nullptr;
    const auto number = readInteger(*current, PowerPointSlide::slideNumber);
    // readInteger gives 0 for an absent or non-integral number, so this test also rejects those;
    // only 1 and above pass.
    if (number < 1) return nullptr;

    // A notes page without shapes gives empty notes, not a missing slide.
    std::string notes = notesTextCompiler_->compileNotes(shapes);

    // The source is identified by the process, so later commands and isPresenting reach this same
    // process.
    auto source = std::make_shared<SlideSource>(SlideSourceId::pid(fromActiveApplication.processIdentifier()),
                                                std::move(details));
    return std::make_shared<SlideDetails>(std::make_shared<PresentationDetails>(platform::Url::fileUrl(path)), number,
                                          std::move(notes), std::move(source));
}

void PowerPointSource::sendToSlideShowView(const ActiveApplicationProtocol& application, const char* command) const {
    auto powerPoint = opener_(application.processIdentifier());
    if (!powerPoint) return;
    // PowerPoint is brought to the front before the command, whether or not a slide-show view is
    // found.
    powerPoint->activate();
    auto view = follow(follow(follow(powerPoint, PowerPointApplication::activePresentation),
                              PowerPointPresentation::slideShowWindow),
                       PowerPointSlideShowWindow::slideshowView);
    // A command the view does not answer is dropped without any report.
    if (view && view->respondsTo(command)) view->send(command);
}

void PowerPointSource::showNextSlide(const ActiveApplicationProtocol& fromActiveApplication) const {
    sendToSlideShowView(fromActiveApplication, PowerPointSlideShowView::goToNextSlide);
}

void PowerPointSource::showPreviousSlide(const ActiveApplicationProtocol& fromActiveApplication) const {
    sendToSlideShowView(fromActiveApplication, PowerPointSlideShowView::goToPreviousSlide);
}

void PowerPointSource::endSlideShow(const ActiveApplicationProtocol& fromActiveApplication) const {
    sendToSlideShowView(fromActiveApplication, PowerPointSlideShowView::exitSlideShow);
}

bool PowerPointSource::isPlayingSlideShow(const ActiveApplicationProtocol& application) const {
    auto powerPoint = opener_(application.processIdentifier());
    if (!powerPoint) return false;
    auto view = follow(follow(follow(powerPoint, PowerPointApplication::activePresentation),
                              PowerPointPresentation::slideShowWindow),
                       PowerPointSlideShowWindow::slideshowView);
    // True only when a current slide is reachable and PowerPoint still runs.
    return follow(view, PowerPointSlideShowView::slide) != nullptr && powerPoint->isRunning();
}

// Example: windows "Notes", "Deck Slide Show" and "Presenter View" give presentationView for the
// second and nonPresentationView for the third, and "Notes" is left out; null windows are skipped
// anywhere.
ClassifiedWindows PowerPointSource::classifyWindows(const ApplicationWindows& windows) const {
    ClassifiedWindows result;
    bool presentationFound = false;
    for (const auto& window : windows) {
        if (!window) continue;
        if (presentationFound) {
            result.push_back({WindowClassification::nonPresentationView, window});
        } else if (window->name().find(slideShowWindowMarker) != std::string::npos) {
            result.push_back({WindowClassification::presentationView, window});
            presentationFound = true;
        }
    }
    return result;
}

} // namespace velmora
