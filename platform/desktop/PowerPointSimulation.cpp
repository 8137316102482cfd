/*
 * Answers scripting requests for a simulated presentation application, built on
 * SlideShowSimulation's documents, slides and show. powerPointClasses declares each class's
 * members. The read methods check a member against it, lock mutex_, confirm the reference with
 * existsLocked, and only then read documents_ and show_. Several classes share ids: a slide show
 * window and its view both carry the show's id, a notes page is a slide reference holding its
 * slide's notesPageId, and a shape, its text frame and its text range all carry the shape's id.
 * All shape text goes through textOfShape, which turns a missing text into a shared empty one.
 */
#include "platform/desktop/PowerPointSimulation.h"

namespace platform {
namespace {

using Kind = ScriptingModel::MemberKind;

const ScriptingModel::ScriptingDictionary& powerPointClasses() {
    // Built on first use and never destroyed, so the returned reference stays valid even during
    // program exit.
    static const auto* classes = new ScriptingModel::ScriptingDictionary{
        {"application",
         {{"name", Kind::text},
          {"version", Kind::text},
          {"activePresentation", Kind::object},
          {"presentations", Kind::elements},
          {"slideShowWindows", Kind::elements},
          {"activate", Kind::command}}},
        {"presentation",
         {{"name", Kind::text},
          {"path", Kind::text},
          {"fullName", Kind::text},
          {"slideShowWindow", Kind::object},
          {"slides", Kind::elements}}},
        {"slideShowWindow", {{"name", Kind::text}, {"slideshowView", Kind::object}, {"presentation", Kind::object}}},
        {"slideShowView",
         {{"slide", Kind::object},
          {"currentShowPosition", Kind::integer},
          {"goToNextSlide", Kind::command},
          {"goToPreviousSlide", Kind::command},
          {"exitSlideShow", Kind::command}}},
        {"slide",
         {{"slideNumber", Kind::integer},
          {"slideIndex", Kind::integer},
          {"notesPage", Kind::object},
          {"shapes", Kind::elements}}},
        {"shape", {{"name", Kind::text}, {"hasTextFrame", Kind::boolean}, {"textFrame", Kind::object}}},
        {"textFrame", {{"hasText", Kind::boolean}, {"textRange", Kind::object}}},
        {"textRange", {{"content", Kind::text}}},
    };
    return *classes;
}


}  // namespace

PowerPointSimulation::PowerPointSimulation(pid_t pid, std::string name, std::string version)
    : SlideShowSimulation(identifier, std::move(name), std::move(version), pid) {}

std::string PowerPointSimulation::slideWindowName(const Document& document) const {
    // Both window titles put the presentation's name in brackets after a fixed prefix; a document
    // named "Talk" gives a title ending in "[Talk]".
    return "PowerPoint Slide Show - [" + document.name + "]";
}

std::string PowerPointSimulation::presenterWindowName(const Document& document) const {
    return "PowerPoint Presenter View - [" + document.name + "]";
}

std::optional<ScriptingModel::MemberKind> PowerPointSimulation::declaredMember(const std::string& className,
                                                                    const std::string& name) const {
    return declaredIn(powerPointClasses(), className, name);
}

// Callers hold mutex_, and nothing exists after termination. The slide show window and view exist
// only while a show with that id runs and playingDocument finds its document; a slide reference
// may name either a slide or a notes page.
bool PowerPointSimulation::existsLocked(const ScriptingReference& reference) const {
    if (isTerminated()) return false;
    const auto& c = reference.className;
    if (c == "application") return reference.id == 0;
    if (c == "presentation") return document(reference.id) != nullptr;
    if (c == "slideShowWindow" || c == "slideShowView") return show_ && show_->id == reference.id && playingDocument();
    if (c == "slide") return slide(reference.id) || slideOfNotesPage(reference.id);
    if (c == "shape" || c == "textFrame" || c == "textRange") return shape(reference.id) != nullptr;
    return false;
}

ScriptingValue PowerPointSimulation::property(const ScriptingReference& reference, const std::string& name) const {
    auto kind = member(reference.className, name);
    // Unknown members, commands and element lists give the plain empty Value; a declared property
    // that cannot be read gives the empty value of its kind.
    if (!kind || *kind == Kind::command || *kind == Kind::elements) return Value();
    const Value empty = emptyValue(*kind);
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference)) return empty;
    const auto& c = reference.className;
    if (c == "application") {
        if (name == "name") return Value(this->name());
        if (name == "version") return Value(version());
        // The active presentation is the first entry of documents_; with none open it reads empty.
        if (name == "activePresentation" && !documents_.empty())
            return ScriptingReference{"presentation", documents_.front().id};
    } else if (c == "presentation") {
        if (const auto* found = document(reference.id)) {
            if (name == "name") return Value(found->name);
            // A presentation never saved has no file: PowerPoint reports the empty text.
            if (name == "path") return Value(found->path.value_or(""));
            // fullName falls back to the bare name when there is no path, while path gives the
            // empty text.
            if (name == "fullName") return Value(found->path.value_or(found->name));
            // Only the presentation the show is playing has a slide show window.
            if (name == "slideShowWindow" && show_ && show_->documentId == found->id)
                return ScriptingReference{"slideShowWindow", show_->id};
        }
    } else if (c == "slideShowWindow") {
        // playingDocument is dereferenced without a check because existsLocked has already
        // required it for this class; the same holds for the view below.
        const auto* playing = playingDocument();
        if (name == "name") return Value(slideWindowName(*playing));
        if (name == "slideshowView") return ScriptingReference{"slideShowView", reference.id};
        if (name == "presentation") return ScriptingReference{"presentation", playing->id};
    } else if (c == "slideShowView") {
        const auto* playing = playingDocument();
        if (name == "slide" && !playing->slides.empty())
            return ScriptingReference{"slide", playing->slides[playing->current].id};
        // The show position is 1-based: current 0 reads as 1.
        if (name == "currentShowPosition") return Value(static_cast<int>(playing->current + 1));
    } else if (c == "slide") {
        const Document* owner = nullptr;
        const Slide* found = slide(reference.id, &owner);
        // An id found among slides is a slide; otherwise it is tried as a notes page, which
        // reports the number of the slide it belongs to and has no notes page of its own.
        const bool isNotesPage = !found;
        if (!found) found = slideOfNotesPage(reference.id, &owner);
        if (found) {
            // slideNumber and slideIndex give the same value here.
            if (name == "slideNumber" || name == "slideIndex") return Value(slideNumber(*owner, found->id));
            if (name == "notesPage" && !isNotesPage) return ScriptingReference{"slide", found->notesPageId};
        }
    } else if (c == "shape") {
        if (name == "hasTextFrame") return Value(true);
        if (name == "textFrame") return ScriptingReference{"textFrame", reference.id};
        if (name == "name") {
            // A shape's name comes from its place in its slide's notesShapes: the first is "Slide
            // Image Placeholder 1", the second "Notes Placeholder 2", and so on.
            for (const auto& document : documents_)
                for (const auto& slide : document.slides)
                    for (std::size_t i = 0; i < slide.notesShapes.size(); ++i)
                        if (slide.notesShapes[i].id == reference.id)
                            return Value((i == 0 ? std::string("Slide Image Placeholder ") : std::string("Notes Placeholder ")) +
                                         std::to_string(i + 1));
        }
    } else if (c == "textFrame") {
        const auto* found = shape(reference.id);
        // hasText is false both for a shape with no text and for one whose text is empty.
        if (name == "hasText") return Value(found->text && !found->text->empty());
        if (name == "textRange") return ScriptingReference{"textRange", reference.id};
    } else if (c == "textRange") {
        // A shape with no text reads as the empty text rather than failing.
        if (name == "content") return Value(*textOfShape(reference.id));
    }
    return empty;
}

std::vector<ScriptingReference> PowerPointSimulation::elements(const ScriptingReference& reference,
                                                               const std::string& name) const {
    auto kind = member(reference.className, name);
    if (!kind || *kind != Kind::elements) return {};
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference)) return {};
    std::vector<ScriptingReference> result;
    const auto& c = reference.className;
    if (c == "application" && name == "presentations") {
        for (const auto& document : documents_) result.push_back({"presentation", document.id});
    } else if (c == "application" && name == "slideShowWindows") {
        // At most one slide show window is listed, and only while a show runs.
        if (show_ && playingDocument()) result.push_back({"slideShowWindow", show_->id});
    } else if (c == "presentation") {
        if (const auto* found = document(reference.id))
            for (const auto& slide : found->slides) result.push_back({"slide", slide.id});
    } else if (c == "slide") {
        // Only a notes page has shapes here; slides' own shapes are not modelled.
        if (const auto* found = slideOfNotesPage(reference.id))
            for (const auto& shape : found->notesShapes) result.push_back({"shape", shape.id});
    }
    return result;
}

ScriptingValue PowerPointSimulation::get(const ScriptingReference& reference) const {
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference)) return Value();
    // Any reference other than a text range reads as itself; a text range reads as a copy of its
    // shape's text.
    if (reference.className != "textRange") return reference;
    return shape(reference.id) ? Value(*textOfShape(reference.id)) : Value();
}

// Hands out the shape's shared text without copying it; gives null for anything but an existing
// text range.
std::shared_ptr<const std::string> PowerPointSimulation::getText(const ScriptingReference& reference) const {
    std::lock_guard lock(mutex_);
    if (reference.className != "textRange" || !existsLocked(reference) || !shape(reference.id)) return nullptr;
    return textOfShape(reference.id);
}

std::shared_ptr<const std::string> PowerPointSimulation::textProperty(const ScriptingReference& reference,
                                                                      const std::string& name) const {
    // Only a text range's content is served here; every other text property goes to the base
    // class's textProperty.
    if (reference.className != "textRange" || name != "content") return ScriptingModel::textProperty(reference, name);
    // An undeclared member, or one that is not text, gives null before any lock is taken.
    if (member(reference.className, name) != Kind::text) return nullptr;
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference) || !shape(reference.id)) return nullptr;
    return textOfShape(reference.id);
}

SlideShowSimulation::Text PowerPointSimulation::textOfShape(std::uint64_t shapeId) const {
    // A shape without text reads as the empty text.
    static const auto* const none = new Text(makeText({}));
    // The callers in this class hold mutex_ while the shape is looked up here.
    const auto* found = shape(shapeId);
    return found && found->text ? found->text : *none;
}

Value PowerPointSimulation::send(const ScriptingReference& reference, const std::string& command, const Array&) {
    auto kind = member(reference.className, command);
    // A command that is not declared for the reference's class, or that is sent to a missing
    // object, does nothing.
    if (!kind || *kind != Kind::command || !exists(reference)) return Value();
    // activate returns before commandReceived, so only the slide commands are passed to it; each
    // of those moves or ends the running show.
    if (command == "activate") {
        scriptActivate();
        return Value();
    }
    commandReceived(command);
    if (command == "goToNextSlide")
        showNext();
    else if (command == "goToPreviousSlide")
        showPrevious();
    else if (command == "exitSlideShow")
        stopSlideShow();
    return Value();
}

}  // namespace platform
