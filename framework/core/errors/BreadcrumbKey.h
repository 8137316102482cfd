#pragma once
// A (tab, key) pair under which a breadcrumb is left with the error reporting.
#include <string>

namespace velmora {

struct BreadcrumbKey {
    std::string tab;
    std::string key;
};

} // namespace velmora
