#pragma once
// Reading a form action from its timeline entry. Only the scenario reader (and its tests)
// include this, so the JSON library stays out of the desktop's public headers.
#include "platform/desktop/FormAction.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace platform {

// Reads an entry's members (besides "at" and "action"); an error text when they are wrong.
std::optional<std::string> parseFormAction(FormAction::Kind kind, const nlohmann::json& entry, FormAction& into);

} // namespace platform
