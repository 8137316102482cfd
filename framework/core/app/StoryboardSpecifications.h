#pragma once
// A storyboard given either as a loaded object or by (optional bundle, name).
#include <memory>
#include <string>
#include <variant>

namespace platform {
class Bundle;
class Storyboard;
} // namespace platform

namespace velmora {

class StoryboardSpecifications {
public:
    struct Named {
        std::shared_ptr<platform::Bundle> bundle;  // null: the main bundle
        std::string name;
    };

    static StoryboardSpecifications storyboard(std::shared_ptr<platform::Storyboard> storyboard) {
        return StoryboardSpecifications(std::move(storyboard));
    }
    static StoryboardSpecifications name(std::shared_ptr<platform::Bundle> bundle, std::string name) {
        return StoryboardSpecifications(Named{std::move(bundle), std::move(name)});
    }

    // The carried storyboard, or one loaded anew on every read for a name; null when the named
    // storyboard does not exist.
    std::shared_ptr<platform::Storyboard> actualStoryboard() const;

private:
    explicit StoryboardSpecifications(std::variant<std::shared_ptr<platform::Storyboard>, Named> value)
        : value_(std::move(value)) {}

    std::variant<std::shared_ptr<platform::Storyboard>, Named> value_;
};

} // namespace velmora
