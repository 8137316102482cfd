#pragma once
// A text field that remembers whether its text has been judged and shows the judgement's error
// text in a label beside it. Interface files make it as "VerifiableTextField"; its outlet
// "errorLabel" names the label. Main thread only.
#include "platform/appkit/TextField.h"

#include <memory>

namespace velmora {

class VerifiableTextField : public platform::TextField {
public:
    using platform::TextField::TextField;

    // Held without ownership (the window's view tree owns it).
    std::weak_ptr<platform::TextField> errorLabel;
    // Set the first time the field's formatter judged its text; never cleared.
    bool hasBeenVerified = false;

    // Judged, and the error label (if any) shows nothing but white space.
    bool isValid() const;

    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;
};

} // namespace velmora
