/*
 * Builds one shared slide for the presentation tests: a number and notes, a presentation with no
 * URL, and a source keyed by process id. That source carries scripting details unless withDetails
 * is false.
 */
#pragma once
// Small builders of slides for the presentation tests.
#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSource.h"
#include "framework/presentation/model/SlideSourceDetails.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora::testing {

// Defaults give process 42 and empty notes. Passing withDetails false leaves the source's details
// pointer null, the same shape the source under test produces when the application reports no
// version.
inline std::shared_ptr<const SlideDetailsProtocol> makeSlide(std::int64_t number, std::string notes = {},
                                                             std::int32_t pid = 42, bool withDetails = true) {
    std::shared_ptr<const SlideSourceDetailsProtocol> details;
    if (withDetails) details = std::make_shared<SlideSourceDetails>("Keynote", "13.1");
    return std::make_shared<SlideDetails>(std::make_shared<PresentationDetails>(std::nullopt), number, std::move(notes),
                                          std::make_shared<SlideSource>(SlideSourceId::pid(pid), std::move(details)));
}

} // namespace velmora::testing
