/*
 * Fills the About view's two text cells from VelmoraApp::version(). The cells arrive through
 * setOutlet and are held weakly, so each use locks them and skips a cell that is gone.
 * contentDescription reads back whatever titles the cells hold.
 */
#include "framework/interface/about/AboutViewController.h"

#include "framework/core/app/VelmoraApp.h"
#include "platform/appkit/TextFieldCell.h"

namespace velmora {

void AboutViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    const auto& version = VelmoraApp::version();
    // A cell the storyboard left unconnected simply shows nothing.
    if (auto cell = versionTextFieldCell()) cell->setTitle(versionPrefix + version.version());
    if (auto cell = fullVersionTextFieldCell()) cell->setTitle(version.fullVersion());
}

bool AboutViewController::setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) {
    // An object that is not a TextFieldCell is refused whatever the outlet name.
    auto cell = std::dynamic_pointer_cast<platform::TextFieldCell>(object);
    if (!cell) return false;
    if (name == "versionTextFieldCell") versionTextFieldCell_ = cell;
    else if (name == "fullVersionTextFieldCell") fullVersionTextFieldCell_ = cell;
    else return false;
    return true;
}

// With both cells set the text reads like About "Version <short>" "<full>"; with neither it is
// just About.
std::string AboutViewController::contentDescription() const {
    std::string text = "About";
    if (auto cell = versionTextFieldCell()) text += " \"" + cell->title() + "\"";
    if (auto cell = fullVersionTextFieldCell()) text += " \"" + cell->title() + "\"";
    return text;
}

} // namespace velmora
