#pragma once
// A breadcrumb of the error tracker: a named, typed note of something that happened, with
// optional metadata. A leaveBreadcrumb block fills one in. A plain value.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform {

enum class BreadcrumbType { manual = 0, error, log, navigation, process, request, state, user };

// The type's name in the spool ("manual", ...).
const char* breadcrumbTypeName(BreadcrumbType type);

struct ErrorTrackerBreadcrumb {
    std::string name;
    BreadcrumbType type = BreadcrumbType::manual;
    std::optional<Dictionary> metadata;
};

} // namespace platform
