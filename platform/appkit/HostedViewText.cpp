#include "platform/appkit/HostedViewText.h"

#include "platform/appkit/TextFieldCell.h"
#include "platform/appkit/View.h"

namespace platform {

namespace {

void collect(const View& view, std::string& text) {
    if (view.isHidden()) return;
    std::string own;
    if (const auto* cell = dynamic_cast<const TextFieldCell*>(&view)) own = cell->title();
    if (!own.empty()) text += (text.empty() ? "" : ", ") + own;
    for (const auto& subview : view.subviews())
        if (subview) collect(*subview, text);
}

} // namespace

std::string hostedViewText(const View& view) {
    std::string text;
    collect(view, text);
    return text;
}

bool pressHostedButton(const std::shared_ptr<View>&, const std::string&) {
    return false;
}

} // namespace platform
