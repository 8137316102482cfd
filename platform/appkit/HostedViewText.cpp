/*
 * Walks a view tree depth-first, skipping hidden views and everything under them. It builds
 * comma-separated text of what the tree shows, and finds and clicks an enabled button with a given
 * title.
 */
#include "platform/appkit/HostedViewText.h"

#include "platform/appkit/Button.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/TextFieldCell.h"
#include "platform/appkit/View.h"

namespace platform {

namespace {

std::string ownText(const View& view) {
    // The kinds are checked in order, so the first one that matches decides; any other view
    // contributes nothing.
    if (const auto* button = dynamic_cast<const Button*>(&view))
        return "[" + button->title() + "]" + (button->isEnabled() ? "" : " disabled");
    if (const auto* field = dynamic_cast<const TextField*>(&view)) return field->stringValue();
    if (const auto* cell = dynamic_cast<const TextFieldCell*>(&view)) return cell->title();
    if (const auto* image = dynamic_cast<const ImageView*>(&view))
        return image->imageName().empty() ? std::string() : "image " + image->imageName();
    return {};
}

void collect(const View& view, std::string& text) {
    if (view.isHidden()) return;
    // A view with no text of its own adds no separator, but its subviews are still visited.
    if (auto own = ownText(view); !own.empty()) text += (text.empty() ? "" : ", ") + own;
    for (const auto& subview : view.subviews())
        if (subview) collect(*subview, text);
}

std::shared_ptr<Button> findButton(const std::shared_ptr<View>& view, const std::string& title) {
    if (!view || view->isHidden()) return nullptr;
    // A disabled button with the title is passed over, and the search goes on below it and in
    // later siblings.
    if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->title() == title && button->isEnabled())
        return button;
    for (const auto& subview : view->subviews())
        if (auto found = findButton(subview, title)) return found;
    return nullptr;
}

} // namespace

std::string hostedViewText(const View& view) {
    std::string text;
    collect(view, text);
    return text;
}

bool pressHostedButton(const std::shared_ptr<View>& view, const std::string& title) {
    auto button = findButton(view, title);
    // The button itself is passed as the sender.
    return button && button->performClick(button);
}

} // namespace platform
