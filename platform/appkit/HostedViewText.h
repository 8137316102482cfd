#pragma once
// What a menu entry's own view shows, for the desktop's record of the menu, and the press of a
// button inside it by title (how a person uses such a view). Main thread only.
#include <memory>
#include <string>

namespace platform {

class View;

// The visible content front to back, joined with ", ": texts as they read, buttons as
// "[Title]" ("[Title] disabled" when disabled), images as "image <name>"; hidden views and
// their subviews are left out. Empty for a view that shows none of these.
std::string hostedViewText(const View& view);

// Presses the first visible, enabled button titled `title` in the view's tree (the button sends
// its action). False when there is none.
bool pressHostedButton(const std::shared_ptr<View>& view, const std::string& title);

} // namespace platform
