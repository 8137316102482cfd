#pragma once
// Carries the desktop's form actions (typing, leaving a field, choosing a pop-up item, pressing
// a button) to the controls of this application's visible windows, found by interface-file
// element id (a button also by title; "close" also names the key window's close button). The
// key window is searched first. A control that a view in front of it covers (a result view
// over a form) takes no action, as a user could not click it. Main thread only.
namespace platform {

class Desktop;
struct FormAction;

class FormDriver {
public:
    FormDriver() = delete;

    // Installs the handler on the desktop unless it has one.
    static void install(Desktop& desktop);
    // What the handler does; false when nothing took the action.
    static bool perform(const FormAction& action);
};

} // namespace platform
