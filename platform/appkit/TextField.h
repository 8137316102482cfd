#pragma once
// A text field: a label or an editable field. Typing into an editable, enabled field makes it
// its window's first responder; when it stops being first responder (the window's first
// responder becomes nothing or another view) its formatter, when it has one, judges the text and
// the delegate hears the outcome. The text is kept either way. The delegate is held without
// ownership. Interface files make it as "TextField" with "stringValue", "editable",
// "placeholder", "textColor" and "backgroundColor" ([r, g, b, a]); the outlet "delegate" (an
// element's "outlets") names its delegate. Main thread only.
#include "platform/appkit/Control.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Formatter;
class TextFieldDelegate;

class TextField : public Control {
public:
    explicit TextField(Rect frame = {}, std::string stringValue = {})
        : Control(frame), stringValue_(std::move(stringValue)) {}

    const std::string& stringValue() const { return stringValue_; }
    void setStringValue(std::string value) { stringValue_ = std::move(value); }
    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(std::string placeholder) { placeholder_ = std::move(placeholder); }

    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }

    // None: the platform's default colours.
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = std::move(color); }
    const std::optional<Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color) { textColor_ = std::move(color); }

    std::shared_ptr<Formatter> formatter() const { return formatter_; }
    void setFormatter(std::shared_ptr<Formatter> formatter) { formatter_ = std::move(formatter); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // The user typed `text` over the field's whole content. Ignored (false) unless the field is
    // editable, enabled and shown; makes it its window's first responder when it is in one.
    bool typeText(const std::string& text);
    // Whether the field is being edited (it has been typed into or focused since editing last
    // ended).
    bool isEditing() const { return editing_; }
    // Ends editing now: the formatter judges the text and the delegate hears it. False when the
    // delegate refused to let editing end.
    bool validateEditing();

    // Return (or Enter) while editing confirms the text: it is judged as when leaving the field,
    // and the field stays first responder.
    void keyDown(const std::shared_ptr<Event>& event) override;

    bool acceptsFirstResponder() override { return editable_ && isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool setOutlet(const std::string& name, const std::shared_ptr<Object>& object) override;
    void applyInterfaceAttributes(const Dictionary& attributes) override;

private:
    std::string stringValue_;
    std::string placeholder_;
    bool editable_ = true;
    bool editing_ = false;
    std::optional<Color> backgroundColor_;
    std::optional<Color> textColor_;
    std::shared_ptr<Formatter> formatter_;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

} // namespace platform
