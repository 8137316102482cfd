/*
 * Resolves a specification to a storyboard: a loaded one is returned as is, while a named one is
 * looked up through the platform on every call.
 */
#include "framework/core/app/StoryboardSpecifications.h"

#include "platform/appkit/Storyboard.h"
#include "platform/foundation/Bundle.h"

namespace velmora {

std::shared_ptr<platform::Storyboard> StoryboardSpecifications::actualStoryboard() const {
    if (auto* loaded = std::get_if<std::shared_ptr<platform::Storyboard>>(&value_)) return *loaded;
    const auto& named = std::get<Named>(value_);
    return platform::Storyboard::withName(named.name, named.bundle);
}

} // namespace velmora
