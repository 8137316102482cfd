/*
 * Answers scripting requests for a simulated presentation application, built on the documents,
 * slides and show state that SlideShowSimulation keeps. keynoteClasses declares each class's
 * members and their kinds. property, elements, get and getText check the member against it, take
 * mutex_, and confirm the reference with existsLocked before they read documents_ or show_. A
 * window is found through its document's windowId, and a rich text shares its slide's id. send
 * checks and dispatches commands to the base class's show operations.
 */
#include "platform/desktop/KeynoteSimulation.h"

namespace platform {
namespace {

using Kind = ScriptingModel::MemberKind;

const ScriptingModel::ScriptingDictionary& keynoteClasses() {
    // The dictionary is built on first use and never destroyed, so the returned reference stays
    // valid even during program exit.
    static const auto* classes = new ScriptingModel::ScriptingDictionary{
        {"application",
         {{"name", Kind::text},
          {"version", Kind::text},
          {"playing", Kind::boolean},
          {"windows", Kind::elements},
          {"documents", Kind::elements},
          {"showNext", Kind::command},
          {"showPrevious", Kind::command},
          {"activate", Kind::command}}},
        {"window", {{"name", Kind::text}, {"document", Kind::object}}},
        {"document",
         {{"name", Kind::text},
          {"file", Kind::url},
          {"currentSlide", Kind::object},
          {"slides", Kind::elements},
          {"start", Kind::command},
          {"stop", Kind::command}}},
        {"slide", {{"slideNumber", Kind::integer}, {"presenterNotes", Kind::object}, {"skipped", Kind::boolean}}},
        {"richText", {}},
    };
    return *classes;
}


}  // namespace

KeynoteSimulation::KeynoteSimulation(pid_t pid, std::string name, std::string version)
    : SlideShowSimulation(identifier, std::move(name), std::move(version), pid) {}

// This application names both the slide show window and the presenter window after the document
// alone.
std::string KeynoteSimulation::slideWindowName(const Document& document) const { return document.name; }

std::string KeynoteSimulation::presenterWindowName(const Document& document) const { return document.name; }

std::optional<ScriptingModel::MemberKind> KeynoteSimulation::declaredMember(const std::string& className,
                                                                    const std::string& name) const {
    return declaredIn(keynoteClasses(), className, name);
}

// Callers hold mutex_. Once the application has terminated nothing exists. The application exists
// only with id 0, a window only if some document has that windowId, and a rich text exactly when
// the slide with its id exists.
bool KeynoteSimulation::existsLocked(const ScriptingReference& reference) const {
    if (isTerminated()) return false;
    const auto& c = reference.className;
    if (c == "application") return reference.id == 0;
    if (c == "window") {
        for (const auto& document : documents_)
            if (document.windowId == reference.id) return true;
        return false;
    }
    if (c == "document") return document(reference.id) != nullptr;
    if (c == "slide" || c == "richText") return slide(reference.id) != nullptr;
    return false;
}

ScriptingValue KeynoteSimulation::property(const ScriptingReference& reference, const std::string& name) const {
    auto kind = member(reference.className, name);
    // Unknown members, commands and element lists give the plain empty Value; a declared property
    // that cannot be read gives the empty value of its own kind.
    if (!kind || *kind == Kind::command || *kind == Kind::elements) return Value();
    const Value empty = emptyValue(*kind);
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference)) return empty;
    const auto& c = reference.className;
    if (c == "application") {
        if (name == "name") return Value(this->name());
        if (name == "version") return Value(version());
        // playing is true while any slide show exists, whichever document it shows.
        if (name == "playing") return Value(show_.has_value());
    } else if (c == "window") {
        for (const auto& document : documents_) {
            if (document.windowId != reference.id) continue;
            if (name == "name") return Value(document.name);
            if (name == "document") return ScriptingReference{"document", document.id};
        }
    } else if (c == "document") {
        if (const auto* found = document(reference.id)) {
            if (name == "name") return Value(found->name);
            if (name == "file") return found->file ? Value(*found->file) : Value();
            // currentSlide indexes slides with the document's current position; a document without
            // slides falls through to the empty value.
            if (name == "currentSlide" && !found->slides.empty())
                return ScriptingReference{"slide", found->slides[found->current].id};
        }
    } else if (c == "slide") {
        const Document* owner = nullptr;
        if (slide(reference.id, &owner)) {
            if (name == "slideNumber") return Value(slideNumber(*owner, reference.id));
            // Presenter notes are addressed as a richText with the slide's own id, which get() and
            // getText() resolve back to that slide.
            if (name == "presenterNotes") return ScriptingReference{"richText", reference.id};
            // No slide is ever reported as skipped.
            if (name == "skipped") return Value(false);
        }
    }
    return empty;
}

std::vector<ScriptingReference> KeynoteSimulation::elements(const ScriptingReference& reference,
                                                            const std::string& name) const {
    auto kind = member(reference.className, name);
    if (!kind || *kind != Kind::elements) return {};
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference)) return {};
    std::vector<ScriptingReference> result;
    if (reference.className == "application") {
        // Windows and documents each come one per entry of documents_ in the same order, so the
        // nth window belongs to the nth document.
        for (const auto& document : documents_)
            result.push_back(name == "windows" ? ScriptingReference{"window", document.windowId}
                                               : ScriptingReference{"document", document.id});
    } else if (reference.className == "document") {
        if (const auto* found = document(reference.id))
            for (const auto& slide : found->slides) result.push_back({"slide", slide.id});
    }
    return result;
}

ScriptingValue KeynoteSimulation::get(const ScriptingReference& reference) const {
    std::lock_guard lock(mutex_);
    if (!existsLocked(reference)) return Value();
    // Any reference other than a rich text reads as itself; a rich text reads as a copy of its
    // slide's notes.
    if (reference.className != "richText") return reference;
    const auto* found = slide(reference.id);
    return found ? Value(*found->notes) : Value();
}

// Unlike get(), hands out the slide's shared notes text without copying it; gives null for
// anything but an existing rich text.
std::shared_ptr<const std::string> KeynoteSimulation::getText(const ScriptingReference& reference) const {
    std::lock_guard lock(mutex_);
    if (reference.className != "richText" || !existsLocked(reference)) return nullptr;
    const auto* found = slide(reference.id);
    return found ? found->notes : nullptr;
}

Value KeynoteSimulation::send(const ScriptingReference& reference, const std::string& command, const Array&) {
    auto kind = member(reference.className, command);
    // A command that is not declared for the reference's class, or that is sent to a missing
    // object, does nothing.
    if (!kind || *kind != Kind::command || !exists(reference)) return Value();
    // activate returns before commandReceived, so only the other commands are passed to it.
    if (command == "activate") {
        scriptActivate();
        return Value();
    }
    commandReceived(command);
    if (command == "showNext") {
        showNext();
    } else if (command == "showPrevious") {
        showPrevious();
    } else if (command == "stop") {
        stopSlideShow();
    } else if (command == "start") {
        // The document's index and its 1-based current slide are read under the lock, and the lock
        // is released before startSlideShow runs; a document whose current is 2 starts at slide 3,
        // and an unknown id starts nothing.
        std::optional<std::pair<std::size_t, int>> place;
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < documents_.size(); ++i)
                if (documents_[i].id == reference.id)
                    place = std::make_pair(i, static_cast<int>(documents_[i].current + 1));
        }
        if (place) startSlideShow(place->first, place->second);
    }
    return Value();
}

}  // namespace platform
