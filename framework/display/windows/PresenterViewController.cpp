/*
 * Keeps a weak reference to the notes cell that the storyboard connects through setOutlet, and
 * reads and writes the notes through it, so the accessors give empty or do nothing once the cell
 * is gone.
 */
#include "framework/display/windows/PresenterViewController.h"

#include "platform/appkit/Window.h"

namespace velmora {

std::string PresenterViewController::slideNotes() const {
    auto field = notesField_.lock();
    return field ? field->title() : std::string();
}

void PresenterViewController::setSlideNotes(std::string notes) {
    auto field = notesField_.lock();
    if (!field) return;
    field->setTitle(std::move(notes));
    if (isViewLoaded())
        if (auto window = view()->window()) window->contentDidChange();
}

bool PresenterViewController::setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) {
    // Any other outlet name goes to the base controller; a non-cell object for "notesField"
    // empties the reference but still counts as handled.
    if (name != "notesField") return ViewController::setOutlet(name, object);
    notesField_ = std::dynamic_pointer_cast<platform::TextFieldCell>(object);
    return true;
}

std::string PresenterViewController::contentDescription() const {
    if (notesField_.expired()) return {};
    return "notes \"" + slideNotes() + "\"";
}

} // namespace velmora
