#pragma once
// A text input source: a keyboard layout with its identifier and, when it has them, its Unicode
// layout data. Immutable; any thread.
#include "platform/carbon/UnicodeKeyLayout.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

class InputSource : public Object {
public:
    // Null `layoutData` models a layout that has no Unicode data.
    InputSource(std::string identifier, std::shared_ptr<const UnicodeKeyLayout> layoutData)
        : identifier_(std::move(identifier)), layoutData_(std::move(layoutData)) {}

    // The built-in U.S. layout, "com.apple.keylayout.US".
    static std::shared_ptr<InputSource> usKeyboardLayout();

    const std::string& identifier() const { return identifier_; }
    // Null when the layout has no Unicode layout data.
    const std::shared_ptr<const UnicodeKeyLayout>& unicodeKeyLayoutData() const { return layoutData_; }

private:
    std::string identifier_;
    std::shared_ptr<const UnicodeKeyLayout> layoutData_;
};

} // namespace platform
