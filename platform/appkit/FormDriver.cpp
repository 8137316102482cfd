#include "platform/appkit/FormDriver.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/Window.h"
#include "platform/desktop/Desktop.h"

#include <vector>

namespace platform {

namespace {

// Visible windows, the key window first.
std::vector<std::shared_ptr<Window>> searchOrder() {
    auto app = Application::shared();
    std::vector<std::shared_ptr<Window>> windows;
    if (auto key = app->keyWindow(); key && key->isVisible()) windows.push_back(key);
    for (auto& window : app->windows())
        if (window->isVisible() && window != app->keyWindow()) windows.push_back(window);
    return windows;
}

template <class T>
std::shared_ptr<T> findById(const std::string& id) {
    for (auto& window : searchOrder())
        if (auto content = window->contentView())
            if (auto found = std::dynamic_pointer_cast<T>(content->viewWithIdentifier(id))) return found;
    return nullptr;
}

std::shared_ptr<Button> findButtonTitled(const std::shared_ptr<View>& view, const std::string& title) {
    if (!view || view->isHidden()) return nullptr;
    if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->title() == title) return button;
    for (auto& subview : view->subviews())
        if (auto found = findButtonTitled(subview, title)) return found;
    return nullptr;
}

std::shared_ptr<Button> findButton(const std::string& idOrTitle) {
    // A hidden button of that id is not the one meant (the crash form's "close" is the window's).
    if (auto button = findById<Button>(idOrTitle); button && !button->isHiddenOrHasHiddenAncestor()) return button;
    for (auto& window : searchOrder())
        if (auto found = findButtonTitled(window->contentView(), idOrTitle)) return found;
    if (idOrTitle == "close")
        for (auto& window : searchOrder())
            if (auto close = window->standardWindowButton(WindowButton::closeButton)) return close;
    return nullptr;
}

// Whether a click at the control's centre reaches it: the front-most view there is the control,
// a part of it, or one of its ancestors (a control with no size of its own, laid out by a stack
// view, is reached through its stack). A view shown over it (a result view over a form) takes
// the click instead, as it would take the user's. Outside its window's content it is reachable.
bool reachable(const std::shared_ptr<View>& control) {
    auto window = control ? control->window() : nullptr;
    auto content = window ? window->contentView() : nullptr;
    if (!content) return true;
    const Rect frame = control->frame().standardized();
    Point centre{frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
    // Into the content view's superview coordinates, where its hit test starts.
    for (auto parent = control->superview(); parent; parent = parent->superview()) {
        const Rect outer = parent->frame().standardized();
        centre.x += outer.minX();
        centre.y += outer.minY();
        if (parent == content) break;
    }
    const auto hit = content->hitTest(centre);
    if (!hit) return true;
    for (auto view = hit; view; view = view->superview())
        if (view == control) return true;  // the control or a part of it
    for (auto view = control->superview(); view; view = view->superview())
        if (view == hit) return true;  // nothing in front of it there
    return false;
}

bool leaveField(const std::string& id) {
    if (id.empty()) {
        for (auto& window : searchOrder())
            if (window->firstResponder()) return window->makeFirstResponder(nullptr);
        return false;
    }
    auto field = findById<TextField>(id);
    auto window = field && reachable(field) ? field->window() : nullptr;
    if (!window) return false;
    if (window->firstResponder() != field && !window->makeFirstResponder(field)) return false;
    return window->makeFirstResponder(nullptr);
}

} // namespace

void FormDriver::install(Desktop& desktop) {
    if (!desktop.forms().hasHandler()) desktop.forms().setHandler(&FormDriver::perform);
}

bool FormDriver::perform(const FormAction& action) {
    switch (action.kind) {
    case FormAction::Kind::typeText: {
        auto field = findById<TextField>(action.element);
        return field && reachable(field) && field->typeText(action.text);
    }
    case FormAction::Kind::leaveField: return leaveField(action.element);
    case FormAction::Kind::choosePopUpItem: {
        auto popUp = findById<PopUpButton>(action.element);
        return popUp && reachable(popUp) && popUp->chooseItem(action.text);
    }
    case FormAction::Kind::pressButton: {
        auto button = findButton(action.element);
        return button && reachable(button) && button->performClick(nullptr);
    }
    }
    return false;
}

} // namespace platform
