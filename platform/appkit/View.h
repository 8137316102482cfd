#pragma once
// A rectangle of a window's content: a frame in its superview's coordinates (y up), subviews in
// back-to-front order, and the window it is in. A superview owns its subviews; a view refers to
// its superview and window without owning them. Main thread only.
#include "platform/appkit/Color.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Window;

// What backs a layer-backed view; only its background colour matters here.
class Layer : public Object {
public:
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = std::move(color); }

private:
    std::optional<Color> backgroundColor_;
};

class View : public Responder {
public:
    explicit View(Rect frame = {});
    ~View() override;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    // The frame's size at origin (0, 0): the view's own coordinates.
    Rect bounds() const { return Rect({0, 0}, frame_.standardized().size); }

    // Null unless the view is layer-backed (interface files: "wantsLayer": true).
    const std::shared_ptr<Layer>& layer() const { return layer_; }
    bool wantsLayer() const { return layer_ != nullptr; }
    void setWantsLayer(bool wantsLayer);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Hidden itself or inside a hidden superview.
    bool isHiddenOrHasHiddenAncestor() const;

    // Opacity from 0 to 1 (clamped); changes show at once (animation groups set it directly).
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);

    // The interface-file element id the view was made from; empty when none.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // The help text shown when the pointer rests on the view; none by default.
    const std::optional<std::string>& toolTip() const { return toolTip_; }
    void setToolTip(std::optional<std::string> toolTip) { toolTip_ = std::move(toolTip); }

    // The first view of this subtree (itself included, depth first) with that identifier.
    std::shared_ptr<View> viewWithIdentifier(const std::string& identifier);

    // Interface files call this with the element's attributes once the view is made. The base
    // takes "toolTip" and "alpha"; subclasses take their own and call the base.
    virtual void applyInterfaceAttributes(const Dictionary& attributes);

    // Appends `view` in front of the other subviews, taking it from its old superview first.
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }

    // The window whose content this view is part of; null when none.
    std::shared_ptr<Window> window() const;

    // The front-most visible view at `point` (in the superview's coordinates): a subview's hit
    // when one is hit, else this view; null when the point is outside or the view is hidden.
    std::shared_ptr<View> hitTest(Point point);

    // Called after the view (or an ancestor) moved into or out of a window.
    virtual void viewDidMoveToWindow() {}

private:
    friend class Window;
    void setWindow(Window* window);

    Rect frame_;
    std::shared_ptr<Layer> layer_;
    bool hidden_ = false;
    double alpha_ = 1;
    std::string identifier_;
    std::optional<std::string> toolTip_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    Window* window_ = nullptr;  // non-owning; the window clears it before it goes away
};

} // namespace platform
