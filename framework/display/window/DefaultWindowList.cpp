#include "framework/display/window/ApplicationWindowCollectionIdentifier.h"

namespace velmora {

// Replaced by the window server query once the graphics layer offers it.
std::optional<platform::Array> ApplicationWindowCollectionIdentifier::defaultWindowList() { return std::nullopt; }

} // namespace velmora
