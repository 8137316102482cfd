#pragma once
// A cell that shows one text (its title), as a view of its own. Interface files make it as
// "TextFieldCell" with the attribute "title". Main thread only.
#include "platform/appkit/View.h"

#include <string>

namespace platform {

class TextFieldCell : public View {
public:
    explicit TextFieldCell(Rect frame = {}, std::string title = {}) : View(frame), title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Registers "TextFieldCell" with the interface class registry (once; any thread).
    static void registerInterfaceClass();

private:
    std::string title_;
};

} // namespace platform
