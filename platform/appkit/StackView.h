#pragma once
// A view that lines up its subviews along one axis; only the grouping matters here (hiding the
// stack hides what it holds). Interface files make it as "StackView" with "orientation":
// "horizontal" or "vertical". Main thread only.
#include "platform/appkit/View.h"

namespace platform {

class StackView : public View {
public:
    enum class Orientation { horizontal, vertical };

    explicit StackView(Rect frame = {}) : View(frame) {}

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation) { orientation_ = orientation; }
    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return subviews(); }

    void applyInterfaceAttributes(const Dictionary& attributes) override;

private:
    Orientation orientation_ = Orientation::horizontal;
};

} // namespace platform
