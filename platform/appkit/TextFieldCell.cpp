/*
 * Registers the factory at most once per process; it makes a cell with an empty frame, titled by
 * the "title" attribute, or empty when that is missing or not a string.
 */
#include "platform/appkit/TextFieldCell.h"

#include "platform/appkit/InterfaceClassRegistry.h"

#include <mutex>

namespace platform {

void TextFieldCell::registerInterfaceClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        InterfaceClassRegistry::registerClass("TextFieldCell", [](const Dictionary& attributes) -> std::shared_ptr<Object> {
            return std::make_shared<TextFieldCell>(Rect{}, attributes.get("title").stringValue().value_or(""));
        });
    });
}

} // namespace platform
