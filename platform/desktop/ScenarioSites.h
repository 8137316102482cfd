#pragma once
// The "sites" section of a scenario file:
//
//   "sites": [
//     { "origin": "https://slides.example.com",
//       "pages": { "/poll/*": "<html>...</html>",
//                  "/frame": { "file": "frame.html" },
//                  "/missing": { "html": "gone", "status": 404 },
//                  "/broken": { "failure": "cannotConnectToHost" } } },
//     { "origin": "https://down.example.com", "failure": "notConnectedToInternet" } ]
//
// A failure is a URL error name (notConnectedToInternet, cannotFindHost, cannotConnectToHost,
// timedOut, secureConnectionFailed, networkConnectionLost, badServerResponse) or its code.
// Relative "file" paths are read from the scenario's folder. Any thread.
#include "platform/desktop/DesktopSites.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace platform {

// Adds the section's sites; an error text naming the place ("sites[1].origin: ...") when the
// section is malformed (sites added before the error stay).
std::optional<std::string> parseScenarioSites(const nlohmann::json& sites, const std::string& baseDirectory, DesktopSites& into);

} // namespace platform
