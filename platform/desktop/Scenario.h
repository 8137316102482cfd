#pragma once
// A scenario file (JSON) describes a desktop and what happens on it: screens, applications with
// their presentations, other windows with their pictures, queued alert answers, and a timeline of
// actions at times in seconds. Parsing builds a fresh Desktop; play() schedules the timeline on
// the main queue. A file that cannot be read or does not describe a scenario gives an error
// value naming the place ("timeline[2]: unknown action \"jump\""), never an exception.
//
//   {
//     "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080], "scale": 2 },
//                  { "id": 2, "frame": [1920, 0, 1920, 1080] } ],
//     "applications": [
//       { "type": "keynote" | "powerpoint" | "application", "pid": 5000001, "name": "Keynote",
//         "version": "13.1", "bundleIdentifier": "...", "hiddenMembers": ["version"],
//         "slideShowScreen": 2, "presenterViewScreen": 1, "active": true,
//         "presentations": [ { "name": "Deck.key", "path": "/Users/me/Deck.key",
//           "slides": [ { "notes": "...", "notesShapes": ["text", null],
//                         "picture": "#rrggbb" | "presenter-view" | { "png": "file.png" } } ] } ] } ],
//     "windows": [ { "owner": "<bundle identifier or application name>", "name": "Title",
//                    "frame": [x, y, w, h], "layer": 0, "picture": ..., "onScreen": true } ],
//     "alertAnswers": [ "Do Not Move", 1 ],
//     "sites": [ { "origin": "https://slides.example.com", "pages": { "/poll/*": "<html>" } } ],  (ScenarioSites.h)
//     "timeline": [ { "at": 1.0, "action": "startSlideShow", "application": "keynote",
//                     "presentation": 0, "slide": 1 },
//                   { "at": 2.0, "action": "key", "key": "right" },
//                   { "at": 3.0, "action": "click", "point": [100, 200], "button": "left" },
//                   { "at": 3.5, "action": "click", "screen": 2 },
//                   { "at": 4.0, "action": "chooseMenuItem", "title": "About Velmora" },
//                   { "at": 4.2, "action": "openStatusMenu" },
//                   { "at": 4.4, "action": "pressMenuButton", "title": "Disable" },
//                   { "at": 4.6, "action": "closeWindow", "title": "" },   (title optional: the front-most)
//                   { "at": 5.0, "action": "clickBanner", "part": "action", "title": "..." },
//                   { "at": 6.0, "action": "answerAlert", "button": "OK" },
//                   { "at": 7.0, "action": "activate", "application": "keynote" },
//                   { "at": 8.0, "action": "stopSlideShow", "application": "keynote" },
//                   { "at": 9.0, "action": "setNotes", "application": "keynote", "slide": 2, "notes": "..." },
//                   { "at": 11.0, "action": "quit", "application": "keynote" },
//                   { "at": 11.5, "action": "typeText", "process": "observer", "field": "email",
//                     "text": "..." },  (also leaveField, choosePopUpItem, pressButton: FormAction.h)
//                   { "at": 11.8, "action": "waitForWindow", "title": "Send Feedback", "showing": "failure" },
//                        (waits until our own window of that title is on screen, its content
//                        description holding the optional "showing" text; later actions follow)
//                   { "at": 12.0, "action": "quitDemo" } ]
//   }
//
// A scenario is outside input: only a regular file of at most maximumFileBytes is read (opened
// without blocking, so a FIFO is refused, not waited on); every list holds at most
// maximumListEntries; frames lie within maximumCoordinate points of the origin; a screen is at
// most maximumScreenSide pixels (frame size times scale) on either side; arrays and objects nest
// at most maximumDepth deep anywhere in the file (checked on the text, before anything is built
// from it). A PNG file is decoded once however often the scenario names it, and the scenario's
// PNG pictures hold at most maximumPicturePixels pixels in all.
//
// Applications are named in actions by bundle identifier, name, or type ("keynote", "powerpoint").
// An action's "at" is a number of seconds from 0 to DispatchTime::maximumDelay; any other time
// (negative, too far for the dispatch clock, not finite) is refused with the action named.
// Any thread for parsing; play() and the actions run on the main queue.
#include "platform/desktop/Desktop.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which of our processes a timeline action is for: every process of the bundle builds its own
// desktop from the same file, and each plays only its own actions.
enum class ScenarioProcess { main, observer };

struct ScenarioAction {
    double time = 0;          // seconds after play()
    ScenarioProcess process = ScenarioProcess::main;  // "process": "main" (default) or "observer"
    std::string description;  // "key right", "startSlideShow keynote"
    std::function<void(Desktop& desktop)> perform;
    // Set for a waiting action: the timeline goes on once it holds, checked when the action runs
    // and again after every window change.
    std::function<bool(Desktop& desktop)> until;
};

class Scenario {
public:
    struct Result {
        std::shared_ptr<Scenario> scenario;  // set on success
        std::string error;                   // set on failure
        explicit operator bool() const { return scenario != nullptr; }
    };

    static constexpr std::size_t maximumFileBytes = std::size_t{4} << 20;
    static constexpr std::size_t maximumListEntries = 1000;
    static constexpr double maximumCoordinate = 100000;
    static constexpr double maximumScreenSide = 16384;
    // The deepest real scenario (a slide's picture) nests 8 levels.
    static constexpr std::size_t maximumDepth = 16;
    // As many as the largest single picture (PngDecoder::maximumPixels): 128 MiB decoded.
    static constexpr std::size_t maximumPicturePixels = std::size_t{1} << 25;

    // Relative picture paths are read from baseDirectory.
    static Result parse(std::string_view json, const std::string& baseDirectory);
    static Result load(const std::string& path);

    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::shared_ptr<Desktop>& desktop() const { return desktop_; }
    // In file order (not necessarily time order).
    const std::vector<ScenarioAction>& actions() const { return actions_; }

    // Schedules the actions for `process` on the main queue at their times from now, in time
    // order: each runs no earlier than its time and after the one before it, and behind the work
    // that one queued. Each is traced ("scenario: <description>") when it runs.
    void play(ScenarioProcess process = ScenarioProcess::main) const;
    // Runs one action now on the calling thread (traced the same way).
    void perform(std::size_t index) const;

private:
    Scenario() = default;
    friend class ScenarioParser;

    std::shared_ptr<Desktop> desktop_;
    std::vector<ScenarioAction> actions_;
};

} // namespace platform
