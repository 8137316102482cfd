/*
 * Constant strings serve two uses. The first three are user-information keys that the monitor's
 * `announceSlideSource` posts. The rest are parts that are paired into `BreadcrumbKey` values.
 */
#pragma once
// Key texts under which slide data travels in "SlideSourceDetected" and is left as breadcrumbs.
#include "framework/core/errors/BreadcrumbKey.h"

#include <string>

namespace velmora {

struct VelmoraKeys {
    // Only the static members are used, so the type cannot be instantiated.
    VelmoraKeys() = delete;

    static inline const std::string slideDetails = "slideDetails";
    static inline const std::string slideSourceDetails = "slideSourceDetails";
    static inline const std::string presentationDetails = "presentationDetails";

    static inline const std::string application = "application";
    static inline const std::string slide = "slide";
    static inline const std::string presentation = "presentation";
    static inline const std::string name = "name";
    static inline const std::string url = "url";
    static inline const std::string number = "number";
    static inline const std::string notes = "notes";

    // Each key pairs a group part with a field part, for example `application` with `name`. These
    // keys are declared after the strings they copy, and the ordered initialisation of inline
    // variables relies on that.
    static inline const BreadcrumbKey applicationName{application, name};
    static inline const BreadcrumbKey applicationURL{application, url};
    static inline const BreadcrumbKey presentationURL{presentation, url};
    static inline const BreadcrumbKey slideNumber{slide, number};
    static inline const BreadcrumbKey slideNotes{slide, notes};
};

} // namespace velmora
