#pragma once
// The About window's content: the version's short line and its full text, in two text cells the
// storyboard connects. Main thread.
#include "platform/appkit/ViewController.h"

#include <memory>
#include <string>

namespace platform {
class TextFieldCell;
}

namespace velmora {

class AboutViewController : public platform::ViewController {
public:
    static constexpr const char* versionPrefix = "Version ";

    // Fills the two cells from the application's version.
    void viewDidLoad() override;

    // Outlets "versionTextFieldCell" and "fullVersionTextFieldCell".
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;

    std::shared_ptr<platform::TextFieldCell> versionTextFieldCell() const { return versionTextFieldCell_.lock(); }
    std::shared_ptr<platform::TextFieldCell> fullVersionTextFieldCell() const { return fullVersionTextFieldCell_.lock(); }

    std::string contentDescription() const override;

private:
    std::weak_ptr<platform::TextFieldCell> versionTextFieldCell_;
    std::weak_ptr<platform::TextFieldCell> fullVersionTextFieldCell_;
};

} // namespace velmora
