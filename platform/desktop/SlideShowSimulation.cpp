/*
 * Keeps a slide-show application's presentations as documents, front-most first, with at most one
 * playing show, and serves the shared scripting behaviour on top of the subclass's dictionary.
 * Each public change mutates the model under mutex_, copies out what the trace needs, then
 * unlocks, traces and calls syncWindows. syncWindows rebuilds the wanted window set from the model
 * and applies the difference to the window server. Identifiers from newId are never reused, so
 * references to removed slides, shapes or shows stop resolving.
 */
#include "platform/desktop/SlideShowSimulation.h"

#include "platform/desktop/Desktop.h"

#include <algorithm>

namespace platform {
namespace {

// Cap on the received-command record; record drops the oldest entry beyond it.
constexpr std::size_t keptCommands = 1000;

}  // namespace

SlideShowSimulation::SlideShowSimulation(std::string bundleIdentifier, std::string name, std::string version, pid_t pid)
    : SimulatedApplication(std::move(bundleIdentifier), std::move(name), pid), version_(std::move(version)) {}

std::shared_ptr<ScriptingModel> SlideShowSimulation::scriptingModel() {
    // The aliasing constructor returns a pointer to the ScriptingModel base that shares ownership
    // of the whole application, so a held model keeps the application alive; the application must
    // already be owned by a shared_ptr.
    return std::shared_ptr<ScriptingModel>(shared_from_this(), static_cast<ScriptingModel*>(this));
}

std::optional<ScriptingModel::MemberKind> SlideShowSimulation::member(const std::string& className,
                                                                      const std::string& name) const {
    // The dictionary lookup runs without mutex_; only the hidden set, which hideMember may change
    // at any time, is read under it.
    auto kind = declaredMember(className, name);
    if (!kind) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (hidden(name)) return std::nullopt;
    return kind;
}

bool SlideShowSimulation::exists(const ScriptingReference& reference) const {
    std::lock_guard lock(mutex_);
    return existsLocked(reference);
}

// ---- model helpers (under mutex_) ----

const SlideShowSimulation::Document* SlideShowSimulation::document(std::uint64_t id) const {
    // Linear search by identifier; the pointer stays valid only while mutex_ is held and
    // documents_ is unchanged.
    for (const auto& document : documents_)
        if (document.id == id) return &document;
    return nullptr;
}

SlideShowSimulation::Document* SlideShowSimulation::document(std::uint64_t id) {
    for (auto& document : documents_)
        if (document.id == id) return &document;
    return nullptr;
}

const SlideShowSimulation::Document* SlideShowSimulation::playingDocument() const {
    return show_ ? document(show_->documentId) : nullptr;
}

// Searches every document; when owner is given, it receives the document holding the slide and is
// left untouched when nothing is found.
const SlideShowSimulation::Slide* SlideShowSimulation::slide(std::uint64_t id, const Document** owner) const {
    for (const auto& document : documents_) {
        for (const auto& slide : document.slides) {
            if (slide.id != id) continue;
            if (owner) *owner = &document;
            return &slide;
        }
    }
    return nullptr;
}

const SlideShowSimulation::Slide* SlideShowSimulation::slideOfNotesPage(std::uint64_t notesPageId,
                                                                         const Document** owner) const {
    for (const auto& document : documents_) {
        for (const auto& slide : document.slides) {
            if (slide.notesPageId != notesPageId) continue;
            if (owner) *owner = &document;
            return &slide;
        }
    }
    return nullptr;
}

const SlideShowSimulation::Shape* SlideShowSimulation::shape(std::uint64_t id) const {
    for (const auto& document : documents_)
        for (const auto& slide : document.slides)
            for (const auto& shape : slide.notesShapes)
                if (shape.id == id) return &shape;
    return nullptr;
}

int SlideShowSimulation::slideNumber(const Document& document, std::uint64_t slideId) const {
    for (std::size_t i = 0; i < document.slides.size(); ++i)
        if (document.slides[i].id == slideId) return static_cast<int>(i + 1);
    return 0;
}

void SlideShowSimulation::record(const std::string& command) {
    commands_.push_back(command);
    // Once a push makes 1001 entries the oldest is dropped, so the newest 1000 remain.
    if (commands_.size() > keptCommands) commands_.erase(commands_.begin());
}

// ---- public model changes ----

std::size_t SlideShowSimulation::open(SimulatedPresentation presentation) {
    // Copied first because presentation.name is moved into the document below.
    const std::string name = presentation.name;
    {
        std::lock_guard lock(mutex_);
        Document document;
        document.id = newId();
        document.windowId = newId();
        document.name = std::move(presentation.name);
        document.path = std::move(presentation.path);
        // The file URL is built once here; setPath rebuilds it whenever the path changes.
        if (document.path) document.file = Url::fileUrl(*document.path);
        for (auto& given : presentation.slides) {
            Slide slide;
            slide.id = newId();
            slide.notesPageId = newId();
            slide.notes = makeText(std::move(given.notes));
            slide.picture = std::move(given.picture);
            // Without given shapes the page gets two: a textless slide-image shape, then a body
            // shape sharing the same Text object as the slide's notes.
            if (given.notesShapes.empty()) {
                // The notes page layout: the slide image, then the notes body.
                slide.notesShapes.push_back({newId(), nullptr});
                slide.notesShapes.push_back({newId(), slide.notes});
            } else {
                for (auto& text : given.notesShapes)
                    slide.notesShapes.push_back({newId(), text ? makeText(std::move(*text)) : nullptr});
            }
            document.slides.push_back(std::move(slide));
        }
        // Inserted at the front, so the new document always has index 0, which is what the
        // function returns.
        documents_.insert(documents_.begin(), std::move(document));
    }
    // What an application holds before it launches is its starting state, not something a person saw happen.
    if (desktop()) trace("opened " + name);
    syncWindows();
    return 0;
}

bool SlideShowSimulation::close(std::size_t documentIndex) {
    std::string name;
    bool endedShow = false;
    {
        std::lock_guard lock(mutex_);
        if (documentIndex >= documents_.size()) return false;
        const auto& document = documents_[documentIndex];
        name = document.name;
        // Closing the playing document ends its show, and that end is traced before the close
        // line.
        if (show_ && show_->documentId == document.id) {
            show_.reset();
            endedShow = true;
        }
        documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(documentIndex));
    }
    if (endedShow) trace("slide show ended");
    trace("closed " + name);
    syncWindows();
    return true;
}

std::size_t SlideShowSimulation::documentCount() const {
    std::lock_guard lock(mutex_);
    return documents_.size();
}

void SlideShowSimulation::setShowDisplays(std::uint32_t slideShowDisplay, std::optional<std::uint32_t> presenterDisplay) {
    std::lock_guard lock(mutex_);
    slideShowDisplay_ = slideShowDisplay;
    presenterDisplay_ = presenterDisplay;
}

bool SlideShowSimulation::startSlideShow(std::size_t documentIndex, int slideNumber) {
    std::string name;
    {
        std::lock_guard lock(mutex_);
        // A terminated application starts no show; this is checked under the lock together with
        // the index.
        if (isTerminated() || documentIndex >= documents_.size()) return false;
        auto& chosen = documents_[documentIndex];
        // slideNumber must lie between 1 and the slide count, so a document without slides can
        // never start a show.
        if (slideNumber < 1 || static_cast<std::size_t>(slideNumber) > chosen.slides.size()) return false;
        chosen.current = static_cast<std::size_t>(slideNumber - 1);
        name = chosen.name;
        // Each start takes a fresh show identifier, so window keys of an earlier show differ. The
        // rotate below moves only the chosen document to the front: [A, B, C] with index 2 becomes
        // [C, A, B].
        show_ = Show{newId(), chosen.id};
        // The document that plays comes to the front.
        std::rotate(documents_.begin(), documents_.begin() + static_cast<std::ptrdiff_t>(documentIndex),
                    documents_.begin() + static_cast<std::ptrdiff_t>(documentIndex) + 1);
    }
    // Every outward call follows the unlock: the start is traced, windows change, the application
    // activates, and slideChanged traces the first slide, for example "slide 3 of 5".
    trace("slide show of " + name + " started");
    syncWindows();
    activate();
    slideChanged();
    return true;
}

bool SlideShowSimulation::stopSlideShow() {
    {
        std::lock_guard lock(mutex_);
        if (!show_) return false;
        show_.reset();
    }
    trace("slide show ended");
    syncWindows();
    return true;
}

bool SlideShowSimulation::showNext() { return step(Step::next); }

bool SlideShowSimulation::showPrevious() { return step(Step::previous); }

// Shared by showNext and showPrevious. Stepping past the last slide ends the show instead of
// moving, and stepping back from the first slide returns true with no change or trace.
bool SlideShowSimulation::step(Step direction) {
    bool ended = false;
    {
        std::lock_guard lock(mutex_);
        if (!show_) return false;
        auto* playing = document(show_->documentId);
        if (!playing) return false;
        if (direction == Step::next) {
            if (playing->current + 1 < playing->slides.size()) {
                ++playing->current;
            } else {
                show_.reset();
                ended = true;
            }
        } else {
            if (playing->current == 0) return true;
            --playing->current;
        }
    }
    // An ended show only updates windows; no slide line is traced.
    if (ended) {
        trace("slide show ended");
        syncWindows();
        return true;
    }
    syncWindows();
    slideChanged();
    return true;
}

// Reads the playing document under the lock and traces its position after unlocking; nothing is
// traced when no show plays or the document has no slides.
void SlideShowSimulation::slideChanged(const std::string& prefix) {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        const auto* playing = playingDocument();
        if (!playing || playing->slides.empty()) return;
        // With current index 1 of five slides and no prefix, the text is "slide 2 of 5".
        text = prefix + "slide " + std::to_string(playing->current + 1) + " of " + std::to_string(playing->slides.size());
    }
    trace(text);
}

bool SlideShowSimulation::isPlaying() const {
    std::lock_guard lock(mutex_);
    return show_.has_value();
}

std::optional<int> SlideShowSimulation::currentSlideNumber() const {
    std::lock_guard lock(mutex_);
    const auto* playing = playingDocument();
    if (!playing || playing->slides.empty()) return std::nullopt;
    return static_cast<int>(playing->current + 1);
}

std::optional<std::size_t> SlideShowSimulation::slideCount(std::size_t documentIndex) const {
    std::lock_guard lock(mutex_);
    if (documentIndex >= documents_.size()) return std::nullopt;
    return documents_[documentIndex].slides.size();
}

bool SlideShowSimulation::deleteSlide(std::size_t documentIndex, int number) {
    bool endedShow = false;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        if (documentIndex >= documents_.size()) return false;
        auto& chosen = documents_[documentIndex];
        if (number < 1 || static_cast<std::size_t>(number) > chosen.slides.size()) return false;
        name = chosen.name;
        chosen.slides.erase(chosen.slides.begin() + (number - 1));
        // Keeps current on a slide: with three slides and current 2, deleting slide 3 leaves two
        // slides and current 1. Once the last slide goes, current stays 0.
        if (chosen.current >= chosen.slides.size() && chosen.current > 0) chosen.current = chosen.slides.size() - 1;
        // A show whose document lost every slide ends, traced after the deletion line.
        if (chosen.slides.empty() && show_ && show_->documentId == chosen.id) {
            show_.reset();
            endedShow = true;
        }
    }
    trace("slide " + std::to_string(number) + " of " + name + " deleted");
    if (endedShow) trace("slide show ended");
    syncWindows();
    return true;
}

bool SlideShowSimulation::setNotes(std::size_t documentIndex, int number, std::string notes) {
    {
        std::lock_guard lock(mutex_);
        if (documentIndex >= documents_.size()) return false;
        auto& chosen = documents_[documentIndex];
        if (number < 1 || static_cast<std::size_t>(number) > chosen.slides.size()) return false;
        auto& slide = chosen.slides[static_cast<std::size_t>(number - 1)];
        slide.notes = makeText(std::move(notes));
        // Back to the usual notes page layout; shapes that stay keep their identity.
        if (slide.notesShapes.size() != 2) {
            slide.notesShapes.clear();
            slide.notesShapes.push_back({newId(), nullptr});
            slide.notesShapes.push_back({newId(), nullptr});
        }
        slide.notesShapes[0].text.reset();
        // The body shape shares the new notes Text, as open's default layout does.
        slide.notesShapes[1].text = slide.notes;
    }
    trace("notes of slide " + std::to_string(number) + " changed");
    return true;
}

bool SlideShowSimulation::setPath(std::size_t documentIndex, std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    if (documentIndex >= documents_.size()) return false;
    // The URL is built from path before path is moved into the document; none clears both.
    documents_[documentIndex].file = path ? std::optional<Url>(Url::fileUrl(*path)) : std::nullopt;
    documents_[documentIndex].path = std::move(path);
    return true;
}

void SlideShowSimulation::hideMember(const std::string& member) {
    std::lock_guard lock(mutex_);
    // A hidden name affects member lookups on every class; the set makes repeated hides have no
    // further effect.
    hidden_.insert(member);
}

void SlideShowSimulation::unhideMember(const std::string& member) {
    std::lock_guard lock(mutex_);
    hidden_.erase(member);
}

std::vector<std::string> SlideShowSimulation::receivedCommands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void SlideShowSimulation::clearReceivedCommands() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

// ---- scripting commands ----

void SlideShowSimulation::commandReceived(const std::string& command) {
    {
        std::lock_guard lock(mutex_);
        record(command);
    }
    trace(command);
}

void SlideShowSimulation::scriptActivate() {
    // Sent on every slide read; recorded, but only an actual activation change is traced (by the
    // desktop).
    {
        std::lock_guard lock(mutex_);
        record("activate");
    }
    // activate returns false and changes nothing once terminated or while off a desktop.
    activate();
}

// ---- input ----

void SlideShowSimulation::handleInput(const InputEvent& event) {
    // Input is ignored unless a show plays; a left mouse down advances like the forward keys.
    if (!isPlaying()) return;
    if (event.type == InputEvent::Type::leftMouseDown) {
        showNext();
        return;
    }
    if (event.type != InputEvent::Type::keyDown) return;
    switch (event.keyCode) {
    case InputEvent::rightArrowKeyCode:
    case InputEvent::downArrowKeyCode:
    case InputEvent::pageDownKeyCode:
    case InputEvent::spaceKeyCode:
    case InputEvent::returnKeyCode:
        showNext();
        break;
    case InputEvent::leftArrowKeyCode:
    case InputEvent::upArrowKeyCode:
    case InputEvent::pageUpKeyCode:
    case InputEvent::deleteKeyCode:
        showPrevious();
        break;
    case InputEvent::escapeKeyCode:
        stopSlideShow();
        break;
    default:
        break;
    }
}

// ---- life cycle ----

void SlideShowSimulation::didLaunch() { syncWindows(); }

// Runs after the application is marked terminated. Dropping every document and the show leaves
// desiredWindows empty, so syncWindows removes every placed window.
void SlideShowSimulation::willTerminate() {
    {
        std::lock_guard lock(mutex_);
        show_.reset();
        documents_.clear();
    }
    syncWindows();
}

// ---- windows ----

std::vector<std::pair<std::string, DesktopWindow>> SlideShowSimulation::desiredWindows() const {
    // The desktop and its screens are read before mutex_ is taken, since the model mutex is never
    // held while calling out.
    auto current = desktop();
    if (!current) return {};
    const auto screens = current->screens();
    // With no screens reported, the main bounds are 1920 by 1080 at the origin.
    const Rect mainBounds = screens.empty() ? Rect(0, 0, 1920, 1080) : screens.front().bounds;
    const pid_t pid = processIdentifier();

    std::lock_guard lock(mutex_);
    // Bounds of the screen with the given display identifier; none when no screen has it.
    auto find = [&](std::uint32_t id) -> std::optional<Rect> {
        for (const auto& screen : screens)
            if (screen.displayId == id) return screen.bounds;
        return std::nullopt;
    };
    // Shows the current slide's own picture, else the numbered default; a document without slides
    // gets a default-constructed picture.
    auto pictureOf = [](const Document& document) {
        if (document.slides.empty()) return DesktopPicture();
        const auto& slide = document.slides[document.current];
        return slide.picture ? *slide.picture : DesktopPicture::slide(static_cast<int>(document.current + 1));
    };

    std::vector<std::pair<std::string, DesktopWindow>> windows;
    for (const auto& document : documents_) {
        DesktopWindow window;
        window.ownerPid = pid;
        window.ownerName = name();
        // Inset 80 left and right and 60 top and bottom, at least 320 by 240: a 1920 by 1080
        // screen at the origin gives a window at (80, 60) sized 1760 by 960.
        window.bounds = Rect(mainBounds.minX() + 80, mainBounds.minY() + 60, std::max(mainBounds.width() - 160, 320.0),
                             std::max(mainBounds.height() - 120, 240.0));
        window.name = document.name;
        // Every document window leaves the screen while any show plays, not only the playing
        // document's window.
        window.onScreen = !show_;
        window.picture = pictureOf(document);
        window.content = "document " + document.name;
        // Keys use document identifiers, so reordering keeps each document's window rather than
        // replacing it.
        windows.emplace_back("document:" + std::to_string(document.id), std::move(window));
    }
    if (const auto* playing = playingDocument()) {
        const Rect slideBounds = find(slideShowDisplay_).value_or(mainBounds);
        DesktopWindow slideWindow;
        slideWindow.ownerPid = pid;
        slideWindow.ownerName = name();
        slideWindow.bounds = slideBounds;
        slideWindow.name = slideWindowName(*playing);
        slideWindow.picture = pictureOf(*playing);
        slideWindow.content = "slide " + std::to_string(playing->current + 1);
        windows.emplace_back("show:" + std::to_string(show_->id), std::move(slideWindow));

        // A presenter view opens only for a different display identifier whose screen exists and
        // whose bounds differ from the slide window's.
        if (presenterDisplay_ && *presenterDisplay_ != slideShowDisplay_) {
            if (auto presenterBounds = find(*presenterDisplay_); presenterBounds && *presenterBounds != slideBounds) {
                DesktopWindow presenter;
                presenter.ownerPid = pid;
                presenter.ownerName = name();
                presenter.bounds = *presenterBounds;
                presenter.name = presenterWindowName(*playing);
                presenter.picture = DesktopPicture::presenterView();
                presenter.content = "presenter view";
                windows.emplace_back("presenter:" + std::to_string(show_->id), std::move(presenter));
            }
        }
    }
    return windows;
}

void SlideShowSimulation::syncWindows() {
    // syncMutex_ runs whole sync passes one at a time and guards placed_; mutex_ is taken only
    // inside desiredWindows.
    std::lock_guard sync(syncMutex_);
    auto current = desktop();
    if (!current) return;
    auto& server = current->windowServer();
    auto desired = desiredWindows();

    for (auto it = placed_.begin(); it != placed_.end();) {
        const bool wanted = std::any_of(desired.begin(), desired.end(), [&](auto& entry) { return entry.first == it->first; });
        if (wanted) {
            ++it;
            continue;
        }
        server.removeWindow(it->second);
        it = placed_.erase(it);
    }
    for (auto& entry : desired) {
        const auto& key = entry.first;
        const auto& window = entry.second;
        auto placed = placed_.find(key);
        // A wanted window already placed is overwritten in place, keeping the number the server
        // gave it. When the server reports the update failed, the window is added anew and its new
        // number recorded.
        if (placed != placed_.end() && server.updateWindow(placed->second, [&](DesktopWindow& shown) {
                const auto number = shown.number;
                shown = window;
                shown.number = number;
            }))
            continue;
        placed_[key] = server.addWindow(window);
    }
}

}  // namespace platform
