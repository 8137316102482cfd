/*
 * Implements the field's validity check and its errorLabel outlet. A field is valid only after it
 * has been judged and while its label, if connected, shows only white space.
 */
#include "framework/interface/feedback/VerifiableTextField.h"

#include <algorithm>

namespace velmora {

bool VerifiableTextField::isValid() const {
    if (!hasBeenVerified) return false;
    auto label = errorLabel.lock();
    // With no label connected, nothing can show an error, so a judged field counts as valid.
    if (!label) return true;
    const auto& text = label->stringValue();
    // An empty label text also passes, because all_of is true on an empty range.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

bool VerifiableTextField::setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) {
    if (name != "errorLabel") return TextField::setOutlet(name, object);
    auto label = std::dynamic_pointer_cast<platform::TextField>(object);
    // An object that is not a text field is refused and not stored.
    if (!label) return false;
    errorLabel = label;
    return true;
}

} // namespace velmora
