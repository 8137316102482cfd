#pragma once
// An interface file: a JSON resource "<name>.storyboard.json" of a bundle that describes scenes,
// each a controller made through the InterfaceClassRegistry. The format:
//
//   { "initialController": "<scene identifier>",
//     "scenes": { "<identifier>": <element>, ... } }
//
//   element: { "class": "<registered class>", "id": "<optional, for outlets>", ...attributes }
//   common attributes, by kind of object made:
//     View            "frame": [x, y, width, height], "hidden": bool, "wantsLayer": bool,
//                     "subviews": [elements]
//     ViewController  "title": text, "view": element (made when the view is first needed),
//                     "outlets": { "<outlet>": "<id of an element of the scene>" }
//     Window          "frame", "styleMask": int, "level": int, "title": text,
//                     "contentViewController": element
//     WindowController "window": element, "outlets"
//     Control         "enabled": bool, "action": "<selector>", "target": "<id>" (default: the
//                     scene's owner, the controller whose view or window the element is part of)
//     any view        "toolTip", "alpha", class attributes (View::applyInterfaceAttributes),
//                     "outlets": { "<outlet>": "<id>" or "owner" } connected on the view
//   Any other attribute whose value is an element (or an array of elements) is made too and
//   handed to the factory as object values.
//
// Outlets are connected through Responder::setOutlet(): a view controller's once its view is made,
// just before viewDidLoad(); a window controller's when it is made. A missing file, scene or
// class gives null, never a crash. Every instantiation makes new objects. Main thread only.
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Bundle;
class View;
class ViewController;

class Storyboard : public Object {
public:
    static constexpr const char* fileExtension = "storyboard.json";

    // The storyboard "<name>.storyboard.json" of `bundle` (null: the main bundle); null when the
    // resource is missing or is not a storyboard.
    static std::shared_ptr<Storyboard> withName(const std::string& name, const std::shared_ptr<Bundle>& bundle = nullptr);
    // A storyboard from its JSON text; null when the text is not a storyboard.
    static std::shared_ptr<Storyboard> fromJson(std::string_view text, std::string name = {});

    ~Storyboard() override;

    const std::string& name() const { return name_; }

    // Null when the storyboard names no initial controller or it cannot be made.
    std::shared_ptr<Object> instantiateInitialController() const;
    // Null when there is no such scene or its controller cannot be made.
    std::shared_ptr<Object> instantiateController(const std::string& identifier) const;

private:
    struct Content;  // the parsed file
    struct Builder;

    Storyboard(std::string name, std::shared_ptr<const Content> content);
    static void setViewLoader(ViewController& controller,
                              std::function<std::shared_ptr<View>(ViewController& owner)> loader);

    std::string name_;
    std::shared_ptr<const Content> content_;
};

} // namespace platform
