/*
 * Parses a storyboard's JSON once and builds a fresh object tree from one scene's element on each
 * instantiation. Builder::build() makes each object through the registry from its plain
 * attributes, building nested elements depth first. It records the object by id in a Scene,
 * configures it by kind, and queues action targets and view outlets. connectPending() resolves
 * that queue once the tree exists. A view controller's view is built later by a loader closure
 * that keeps the view element and the Scene, using a new Builder.
 */
#include "platform/appkit/Storyboard.h"

#include "platform/appkit/Control.h"
#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Bundle.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace platform {

using Json = nlohmann::json;

// Filled once in fromJson() and only read afterwards.
struct Storyboard::Content {
    Json root;
};

namespace {

// Objects of one instantiation by element id, for outlets. Weak: the hierarchy owns them, and the
// lazy view loaders that share this map must not keep their controllers alive.
struct Scene {
    std::map<std::string, std::weak_ptr<Object>> objects;
};

// A connection made once the whole element tree exists, since it may name a later element: a
// control's action target, or an outlet of a view ("owner" names the scene's owner).
struct PendingConnection {
    std::weak_ptr<Object> source;
    std::string outlet;    // empty: the control's action target
    std::string targetId;  // empty or "owner": the scene's owner
};

bool isElement(const Json& value) {
    // An object without a string "class" is no element; toValue() turns it into a dictionary.
    return value.is_object() && value.contains("class") && value["class"].is_string();
}

std::optional<Rect> rectFrom(const Json& value) {
    // Anything but exactly four numbers gives no rect, and the caller then leaves the frame
    // unchanged.
    if (!value.is_array() || value.size() != 4) return std::nullopt;
    double numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!value[i].is_number()) return std::nullopt;
        numbers[i] = value[i].get<double>();
    }
    return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Keys the storyboard handles itself rather than passing to factories as made objects.
bool isLazyKey(const std::string& key) {
    // Keeping "view" out of the attributes stops toValue() from building a controller's view
    // eagerly. "outlets" and "target" are connections, resolved after the tree is built.
    return key == "class" || key == "id" || key == "outlets" || key == "view" || key == "target";
}

} // namespace

struct Storyboard::Builder {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::vector<PendingConnection> pending;

    // Connects what build() left pending, now that every element exists.
    void connectPending(const std::shared_ptr<Object>& owner) {
        for (const auto& connection : pending) {
            auto source = connection.source.lock();
            if (!source) continue;
            std::shared_ptr<Object> target;
            // Ids are looked up first, so an element whose id is "owner" shadows the scene's
            // owner.
            auto found = scene->objects.find(connection.targetId);
            if (found != scene->objects.end()) target = found->second.lock();
            else if (connection.targetId.empty() || connection.targetId == "owner") target = owner;
            // An expired source or target, or an owner that is null, is skipped without error.
            if (!target) continue;
            if (connection.outlet.empty()) {
                // A source that is not a Control gets no action target.
                if (auto control = std::dynamic_pointer_cast<Control>(source)) control->setTarget(target);
            } else if (auto responder = std::dynamic_pointer_cast<Responder>(source)) {
                responder->setOutlet(connection.outlet, target);
            }
        }
        // Cleared so that a later call does not connect the same pairs again.
        pending.clear();
    }

    std::shared_ptr<Object> build(const Json& node) {
        if (!isElement(node)) return nullptr;
        Dictionary attributes;
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!isLazyKey(it.key())) attributes.set(it.key(), toValue(it.value()));

        auto object = InterfaceClassRegistry::make(node["class"].get<std::string>(), attributes);
        // On an unknown class the children already built have no owner left, so their scene
        // entries expire and their pending connections are skipped.
        if (!object) return nullptr;
        // A later element with the same id replaces the earlier entry. Since children are built
        // first, a parent wins over a child with the same id.
        if (node.contains("id") && node["id"].is_string()) scene->objects[node["id"].get<std::string>()] = object;

        if (auto view = std::dynamic_pointer_cast<View>(object)) {
            // Frame, flags and subviews come before applyInterfaceAttributes(), so a class's own
            // handling sees its subviews in place.
            configureView(*view, node, attributes);
            if (node.contains("id") && node["id"].is_string()) view->setIdentifier(node["id"].get<std::string>());
            view->applyInterfaceAttributes(attributes);
            // Only a control that has an action gets a target. A missing or non-string "target"
            // becomes "", which is the scene's owner.
            if (auto control = std::dynamic_pointer_cast<Control>(object); control && control->action())
                pending.push_back({object, {}, node.value("target", Json()).is_string() ? node["target"].get<std::string>() : ""});
            const Json outlets = node.value("outlets", Json::object());
            if (outlets.is_object())
                for (auto it = outlets.begin(); it != outlets.end(); ++it)
                    if (it.value().is_string()) pending.push_back({object, it.key(), it.value().get<std::string>()});
        }
        if (auto window = std::dynamic_pointer_cast<Window>(object)) configureWindow(*window, node, attributes);
        // The checks are independent, so an object of several kinds gets each matching
        // configuration.
        if (auto controller = std::dynamic_pointer_cast<ViewController>(object)) configureViewController(*controller, node);
        if (auto controller = std::dynamic_pointer_cast<WindowController>(object))
            configureWindowController(*controller, node, attributes);
        return object;
    }

    Value toValue(const Json& value) {
        switch (value.type()) {
        case Json::value_t::boolean: return Value(value.get<bool>());
        case Json::value_t::number_integer: return Value(value.get<long long>());
        case Json::value_t::number_unsigned: return Value(static_cast<long long>(value.get<unsigned long long>()));
        case Json::value_t::number_float: return Value(value.get<double>());
        case Json::value_t::string: return Value(value.get<std::string>());
        case Json::value_t::array: {
            Array items;
            for (const auto& item : value) items.push_back(toValue(item));
            return Value(std::move(items));
        }
        case Json::value_t::object: {
            // A nested element becomes an object value; it is null when it could not be built.
            if (isElement(value)) return Value(build(value));
            Dictionary entries;
            for (auto it = value.begin(); it != value.end(); ++it) entries.set(it.key(), toValue(it.value()));
            return Value(std::move(entries));
        }
        // JSON null, and any other type, gives an empty Value.
        default: return Value();
        }
    }

    static void configureView(View& view, const Json& node, const Dictionary& attributes) {
        if (auto frame = rectFrom(node.value("frame", Json()))) view.setFrame(*frame);
        if (node.contains("hidden") && node["hidden"].is_boolean()) view.setHidden(node["hidden"].get<bool>());
        if (node.contains("wantsLayer") && node["wantsLayer"].is_boolean()) view.setWantsLayer(node["wantsLayer"].get<bool>());
        // Subviews come from the attributes already built; entries that are not views, or that
        // failed, are skipped.
        if (const auto* subviews = attributes.get("subviews").arrayValue())
            for (const auto& subview : *subviews)
                if (auto made = subview.objectAs<View>()) view.addSubview(made);
    }

    static void configureWindow(Window& window, const Json& node, const Dictionary& attributes) {
        if (auto frame = rectFrom(node.value("frame", Json()))) window.setFrame(*frame, false);
        if (auto style = attributes.get("styleMask").intValue()) window.setStyleMask(static_cast<WindowStyleMask>(*style));
        if (auto level = attributes.get("level").intValue()) window.setLevel(static_cast<int>(*level));
        if (auto title = attributes.get("title").stringValue()) window.setTitle(*title);
        // The content controller was built during attribute conversion, before this window.
        if (auto content = attributes.get("contentViewController").objectAs<ViewController>())
            window.setContentViewController(content);
    }

    void configureViewController(ViewController& controller, const Json& node) {
        if (node.contains("title") && node["title"].is_string()) controller.setTitle(node["title"].get<std::string>());
        const Json viewNode = node.value("view", Json());
        const Json outlets = node.value("outlets", Json::object());
        // With neither a view element nor outlets, the storyboard sets no loader.
        if (!isElement(viewNode) && (!outlets.is_object() || outlets.empty())) return;
        // The loader keeps copies of the JSON and shares the Scene, so it works after this Builder
        // and even the Storyboard are gone. The Scene holds only weak pointers, so it does not
        // keep the controller alive.
        auto shared = scene;
        setViewLoader(controller, [shared, viewNode, outlets](ViewController& owner) -> std::shared_ptr<View> {
            // The same Scene lets the view's ids join the controller's, so outlets can name
            // elements from either tree.
            Builder builder;
            builder.scene = shared;
            auto view = std::dynamic_pointer_cast<View>(builder.build(viewNode));
            connectOutlets(owner, outlets, *shared);
            // When the controller is not held by a shared_ptr this is null, and connections that
            // target the owner are skipped.
            builder.connectPending(owner.weak_from_this().lock());
            return view;
        });
    }

    void configureWindowController(WindowController& controller, const Json& node, const Dictionary& attributes) {
        if (auto window = attributes.get("window").objectAs<Window>()) controller.setWindow(window);
        // Connected at once, since the window and every other nested element were already built.
        // Unlike queued connections, "owner" is not special here.
        connectOutlets(controller, node.value("outlets", Json::object()), *scene);
    }

    static void connectOutlets(Responder& owner, const Json& outlets, const Scene& scene) {
        if (!outlets.is_object()) return;
        for (auto it = outlets.begin(); it != outlets.end(); ++it) {
            if (!it.value().is_string()) continue;
            auto found = scene.objects.find(it.value().get<std::string>());
            if (found == scene.objects.end()) continue;
            if (auto object = found->second.lock()) owner.setOutlet(it.key(), object);
        }
    }
};

Storyboard::Storyboard(std::string name, std::shared_ptr<const Content> content)
    : name_(std::move(name)), content_(std::move(content)) {}

Storyboard::~Storyboard() = default;

void Storyboard::setViewLoader(ViewController& controller,
                               std::function<std::shared_ptr<View>(ViewController& owner)> loader) {
    // Writes the controller's private loader directly.
    controller.viewLoader_ = std::move(loader);
}

std::shared_ptr<Storyboard> Storyboard::withName(const std::string& name, const std::shared_ptr<Bundle>& bundle) {
    // A null bundle means the main bundle; without a main bundle the result is null.
    const auto source = bundle ? bundle : Bundle::main();
    if (!source) return nullptr;
    const auto url = source->urlForResource(name, fileExtension);
    if (!url) return nullptr;
    std::ifstream file(url->path());
    if (!file) return nullptr;
    std::ostringstream text;
    text << file.rdbuf();
    return fromJson(text.str(), name);
}

std::shared_ptr<Storyboard> Storyboard::fromJson(std::string_view text, std::string name) {
    // Parsed without exceptions: invalid text gives a discarded value instead of a throw.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return nullptr;
    // "scenes" may be absent, which makes every instantiation null, but when present it must be an
    // object.
    if (root.contains("scenes") && !root["scenes"].is_object()) return nullptr;
    auto content = std::make_shared<Content>();
    content->root = std::move(root);
    // Made with new because the constructor is private to make_shared.
    return std::shared_ptr<Storyboard>(new Storyboard(std::move(name), std::move(content)));
}

std::shared_ptr<Object> Storyboard::instantiateInitialController() const {
    const auto& root = content_->root;
    if (!root.contains("initialController") || !root["initialController"].is_string()) return nullptr;
    return instantiateController(root["initialController"].get<std::string>());
}

std::shared_ptr<Object> Storyboard::instantiateController(const std::string& identifier) const {
    const auto& root = content_->root;
    if (!root.contains("scenes")) return nullptr;
    const auto& scenes = root["scenes"];
    auto it = scenes.find(identifier);
    if (it == scenes.end()) return nullptr;
    Builder builder;
    // A fresh Builder and Scene per call keep ids of different instantiations apart; the scene's
    // controller is the owner for connections.
    auto controller = builder.build(*it);
    builder.connectPending(controller);
    return controller;
}

} // namespace platform
