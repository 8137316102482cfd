#pragma once
// Shows the slide's presenter notes in a text cell. The cell is an outlet, connected by the
// "Presenter" storyboard. Main thread only.
#include "platform/appkit/TextFieldCell.h"
#include "platform/appkit/ViewController.h"

#include <memory>
#include <string>

namespace velmora {

class PresenterViewController final : public platform::ViewController {
public:
    PresenterViewController() = default;

    std::shared_ptr<platform::TextFieldCell> notesField() const { return notesField_.lock(); }
    // The cell's title; empty without the cell.
    std::string slideNotes() const;
    // Sets the cell's title; does nothing without the cell.
    void setSlideNotes(std::string notes);

    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;
    std::string contentDescription() const override;

private:
    std::weak_ptr<platform::TextFieldCell> notesField_;
};

} // namespace velmora
