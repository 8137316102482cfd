/*
 * Turns a JSON scenario into a Scenario: a fresh simulated desktop with screens, Keynote,
 * PowerPoint or plain applications, windows, queued alert answers, sites, and a timeline of timed
 * actions. Scenario::load reads a bounded regular file and passes its text and directory to
 * Scenario::parse. Parse refuses text nested too deeply, parses the JSON, then runs a
 * ScenarioParser over the tree. The parser checks every section against a strict key list and
 * bounded sizes, and throws ScenarioError with a dotted location that parse returns as the
 * Result's error. Traces, applications and windows are set up only after the whole file has been
 * read. Scenario::perform later runs one action by its index.
 */
#include "platform/desktop/Scenario.h"

#include "platform/desktop/FormAction.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "platform/desktop/FormActionEntry.h"
#include "platform/desktop/ScenarioSites.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/PngDecoder.h"
#include "platform/graphics/PngPreflight.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <span>
#include <utility>

#include <sys/stat.h>

namespace platform {

using json = nlohmann::json;

namespace {

// Thrown inside the parser only; parse() turns it into the error value.
struct ScenarioError {
    // Already holds the location prefix, as fail builds it, so parse() returns it unchanged.
    std::string message;
};

// Joins location and problem: fail("screens[0].scale", "expected …") yields "screens[0].scale:
// expected …". Being noreturn, callers need no return value after it.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw ScenarioError{where + ": " + what}; }

// Any member not in `keys` fails, so a misspelt key such as "fram" is reported instead of silently
// ignored. Each key is checked by a linear scan of the short allowed list.
void allowKeys(const json& object, const std::string& where, std::initializer_list<const char*> keys) {
    for (const auto& item : object.items()) {
        const std::string key = item.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* allowed) { return key == allowed; }))
            fail(where, "unknown key \"" + key + "\"");
    }
}

// Returns its argument so a check and its use fit in one expression.
const json& requireObject(const json& value, const std::string& where) {
    if (!value.is_object()) fail(where, "expected an object");
    return value;
}

// Every list is bounded: a scenario's size decides how much the desktop builds and schedules.
const json& requireArray(const json& value, const std::string& where) {
    // Only this one list is bounded by maximumListEntries; separate lists are counted separately.
    if (!value.is_array()) fail(where, "expected an array");
    // The check runs before any entry is read, so an oversized list costs no parsing of its
    // entries.
    if (value.size() > Scenario::maximumListEntries)
        fail(where, "more than " + std::to_string(Scenario::maximumListEntries) + " entries");
    return value;
}

// Bounds both signs through the absolute value, so -maximumCoordinate and +maximumCoordinate are
// both allowed.
bool withinCoordinates(double value) { return std::abs(value) <= Scenario::maximumCoordinate; }

// A missing or null member gives the fallback when one is passed, otherwise fails. An empty
// std::string() fallback still counts as passed, which is how "notes" defaults to no text. A
// present member of another type fails under the path "where.key".
std::string text(const json& object, const char* key, const std::string& where, std::optional<std::string> fallback = {}) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (fallback) return *fallback;
        fail(where, std::string("missing \"") + key + "\"");
    }
    if (!found->is_string()) fail(where + "." + key, "expected a text");
    return found->get<std::string>();
}

// Absence and null both mean no text and never fail; only a non-text value fails.
std::optional<std::string> optionalText(const json& object, const char* key, const std::string& where) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) fail(where + "." + key, "expected a text or null");
    return found->get<std::string>();
}

// Only absence takes the fallback: a null member fails as "expected a number". Whole numbers are
// accepted and read as doubles.
double number(const json& object, const char* key, const std::string& where, std::optional<double> fallback = {}) {
    auto found = object.find(key);
    if (found == object.end()) {
        if (fallback) return *fallback;
        fail(where, std::string("missing \"") + key + "\"");
    }
    if (!found->is_number()) fail(where + "." + key, "expected a number");
    const double value = found->get<double>();
    if (!std::isfinite(value)) fail(where + "." + key, "expected a finite number");
    return value;
}

// Only JSON integers pass: 3.0 fails even though its value is whole, since it was written as a
// floating-point number. Null fails like any other non-integer.
std::int64_t integer(const json& object, const char* key, const std::string& where, std::optional<std::int64_t> fallback = {}) {
    auto found = object.find(key);
    if (found == object.end()) {
        if (fallback) return *fallback;
        fail(where, std::string("missing \"") + key + "\"");
    }
    if (!found->is_number_integer()) fail(where + "." + key, "expected a whole number");
    return found->get<std::int64_t>();
}

// Absence gives the fallback; null or any non-Boolean value fails.
bool boolean(const json& object, const char* key, const std::string& where, bool fallback) {
    auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (!found->is_boolean()) fail(where + "." + key, "expected true or false");
    return found->get<bool>();
}

// Reads [x, y, width, height]; a wrong length, a non-number or an object instead of an array all
// fail with the same message.
Rect rectangle(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 4 || !std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_number(); }))
        fail(where, "expected [x, y, width, height]");
    Rect rect(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>());
    // Written as negated comparisons so zero and negative sizes fail: [0, 0, 0, 10] is refused for
    // its width.
    if (!(rect.size.width > 0) || !(rect.size.height > 0))
        fail(where, "expected a finite rectangle with a positive width and height");
    // Bounded, so sizes in pixels and sums of coordinates stay exact and castable.
    if (!withinCoordinates(rect.origin.x) || !withinCoordinates(rect.origin.y) || !withinCoordinates(rect.size.width) ||
        !withinCoordinates(rect.size.height) || !withinCoordinates(rect.maxX()) || !withinCoordinates(rect.maxY()))
        fail(where, "expected coordinates and sizes within " + std::to_string(static_cast<long>(Scenario::maximumCoordinate)) +
                        " points");
    // maxX and maxY were checked too, so x + width stays within the bound: x 1500 and width 1000
    // fail for a bound of 2000.
    return rect;
}

std::string numberText(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// A screen at the origin of 1920 by 1080 prints as "(0, 0, 1920, 1080)".
std::string screenText(const Rect& bounds) {
    return "(" + numberText(bounds.minX()) + ", " + numberText(bounds.minY()) + ", " + numberText(bounds.width()) + ", " +
           numberText(bounds.height()) + ")";
}

// The byte at which arrays and objects nest deeper than `limit`, if they do. Walked on the text
// before parsing: the parsed tree is copied, compared and destroyed recursively, so a file nested
// thousands deep would exhaust the stack wherever the nesting sits.
std::optional<std::size_t> tooDeep(std::string_view text, std::size_t limit) {
    // Depth counts open brackets outside strings. With limit 2, the text "[[[" returns 2, the
    // index of the third bracket.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote (\") inside a string does
            // not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace

// Holds one scenario under construction plus the applications, windows and pictures collected
// before the desktop is populated. parse() calls the section readers in a fixed order, so windows
// and timeline entries can name applications and screens that were read before them. Each parser
// is used for a single parse.
class ScenarioParser {
public:
    // Relative PNG paths are resolved against this directory.
    explicit ScenarioParser(std::string baseDirectory) : base_(std::move(baseDirectory)) {}

    std::shared_ptr<Scenario> parse(const json& root) {
        requireObject(root, "scenario");
        allowKeys(root, "scenario", {"screens", "applications", "windows", "alertAnswers", "timeline", "sites", "comment"});
        // Each call starts a new scenario and desktop, so state from an earlier parse is never
        // reused.
        scenario_ = std::shared_ptr<Scenario>(new Scenario());
        // desktop_ is a raw pointer into the Desktop that scenario_ owns; it stays valid as long
        // as scenario_ does.
        scenario_->desktop_ = Desktop::make();
        desktop_ = scenario_->desktop_.get();

        // A missing "screens" is read as an empty list, which creates the default screen. Screens
        // come first because applications' display choices and click actions look screens up by
        // identifier.
        parseScreens(root.contains("screens") ? root["screens"] : json::array());
        if (root.contains("applications")) parseApplications(requireArray(root["applications"], "applications"));
        if (root.contains("windows")) parseWindows(requireArray(root["windows"], "windows"));
        if (root.contains("alertAnswers")) parseAlertAnswers(requireArray(root["alertAnswers"], "alertAnswers"));
        if (root.contains("timeline")) parseTimeline(requireArray(root["timeline"], "timeline"));
        // parseScenarioSites returns an error text rather than throwing; rethrowing it lets the
        // same catch in Scenario::parse report it.
        if (root.contains("sites"))
            if (auto error = parseScenarioSites(root["sites"], base_, desktop_->sites())) throw ScenarioError{*error};
        // Nothing is traced before the whole file has been read: a file that fails leaves no lines.
        for (const auto& screen : desktop_->screens()) {
            // Screens are traced in the order the desktop lists them, each with its bounds and
            // scale.
            Trace::shared().emit("desktop", "screen " + std::to_string(screen.displayId) + " at " +
                                                screenText(screen.bounds) + " scale " + numberText(screen.scale));
        }
        // Applications are added and, when marked "active", activated one after another in their
        // listed order.
        for (auto& [app, active] : launched_) {
            desktop_->addApplication(app);
            if (active) desktop_->activate(app->processIdentifier());
        }
        // Runs last because each window needs its owner's process identifier, read only after the
        // owners were added.
        placeWindows();
        return scenario_;
    }

private:
    // `type` is the entry's "type" text ("keynote", "powerpoint" or "application"); lookups match
    // it as well as an application's name or bundle identifier.
    struct Named {
        std::string type;
        std::shared_ptr<SimulatedApplication> app;
    };

    // Each screen gets an identifier, frame and scale, and is added to the window server as soon
    // as it passes every check.
    void parseScreens(const json& screens) {
        requireArray(screens, "screens");
        if (screens.empty()) {
            // An empty list yields one screen: display 1, 1920 by 1080 at the origin, scale 1.
            desktop_->windowServer().addScreen({1, Rect(0, 0, 1920, 1080), 1});
            return;
        }
        // Screens without a frame are placed side by side: two frameless entries give (0, 0, 1920,
        // 1080) and (1920, 0, 1920, 1080).
        double nextX = 0;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const std::string where = "screens[" + std::to_string(i) + "]";
            const auto& entry = requireObject(screens[i], where);
            allowKeys(entry, where, {"id", "frame", "scale"});
            DesktopScreen screen;
            // The identifier defaults to the position plus one. A default can collide with an
            // explicit identifier given earlier, which the duplicate check below reports.
            const auto id = integer(entry, "id", where, static_cast<std::int64_t>(i + 1));
            // The range check precedes the cast, so a value beyond uint32 cannot wrap into a
            // valid-looking identifier.
            if (id <= 0 || id > std::numeric_limits<std::uint32_t>::max()) fail(where + ".id", "expected a positive display identifier");
            screen.displayId = static_cast<std::uint32_t>(id);
            if (desktop_->windowServer().screen(screen.displayId)) fail(where + ".id", "display identifier used twice");
            screen.bounds = entry.contains("frame") ? rectangle(entry["frame"], where + ".frame") : Rect(nextX, 0, 1920, 1080);
            // Only the first entry must lie at (0, 0); later screens may sit anywhere within the
            // coordinate bounds.
            if (i == 0 && (screen.bounds.origin.x != 0 || screen.bounds.origin.y != 0))
                fail(where + ".frame", "the main screen lies at (0, 0)");
            screen.scale = number(entry, "scale", where, 1.0);
            // The negated test rejects zero and negative scales, leaving the range above 0 up to
            // and including 8.
            if (!(screen.scale > 0) || screen.scale > 8) fail(where + ".scale", "expected a scale between 0 and 8");
            // Pixel size is frame size times scale: a 1920-point-wide frame at scale 2 is 3840
            // pixels and is compared against maximumScreenSide.
            if (screen.bounds.width() * screen.scale > Scenario::maximumScreenSide ||
                screen.bounds.height() * screen.scale > Scenario::maximumScreenSide)
                fail(where, "a screen of more than " + std::to_string(static_cast<long>(Scenario::maximumScreenSide)) +
                                " pixels on a side (frame size times scale)");
            // The next frameless screen follows this screen's right edge, even when this one had
            // an explicit frame.
            nextX = screen.bounds.maxX();
            desktop_->windowServer().addScreen(screen);
        }
    }

    // Absence or null means no screen chosen. Any given value must name a screen already added, so
    // this works only after parseScreens.
    std::optional<std::uint32_t> screenId(const json& entry, const char* key, const std::string& where) {
        auto found = entry.find(key);
        if (found == entry.end() || found->is_null()) return std::nullopt;
        if (!found->is_number_integer()) fail(where + "." + key, "expected a display identifier");
        const auto id = found->get<std::int64_t>();
        if (id <= 0 || id > std::numeric_limits<std::uint32_t>::max() ||
            !desktop_->windowServer().screen(static_cast<std::uint32_t>(id)))
            fail(where + "." + key, "no screen with identifier " + std::to_string(id));
        return static_cast<std::uint32_t>(id);
    }

    // Accepts "presenter-view", a colour text that DesktopPicture::parseColour accepts, or an
    // object holding only "png".
    DesktopPicture picture(const json& value, const std::string& where) {
        if (value.is_string()) {
            const auto name = value.get<std::string>();
            if (name == "presenter-view") return DesktopPicture::presenterView();
            if (auto colour = DesktopPicture::parseColour(name)) return DesktopPicture::solid(*colour);
            fail(where, "expected \"#rrggbb\", \"#rrggbbaa\", \"presenter-view\" or {\"png\": path}");
        }
        if (value.is_object()) {
            allowKeys(value, where, {"png"});
            std::string path = text(value, "png", where);
            if (path.empty()) fail(where + ".png", "expected a file path");
            // A relative path is joined to the scenario's directory: with base "." the picture
            // "a.png" becomes "./a.png".
            if (path.front() != '/') path = base_ + "/" + path;
            // A FIFO or device would block or never end the read: only regular files are opened.
            std::error_code status;
            // The error_code overload turns a failing status lookup into false instead of an
            // exception, so it is reported as not a regular file.
            if (!std::filesystem::is_regular_file(path, status))
                fail(where + ".png", "cannot read the PNG picture \"" + path + "\": not a regular file");
            return pngPicture(path, where + ".png");
        }
        fail(where, "expected a picture");
    }

    // One decoded bitmap per file, however often (and under whichever path) the scenario names
    // it; every new file counts against the scenario's pixel budget before it is decoded.
    DesktopPicture pngPicture(const std::string& path, const std::string& where) {
        // The same message is used for every failure below, with detail added only for the pixel
        // budget.
        const std::string unreadable = "cannot read the PNG picture \"" + path + "\"";
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) fail(where, unreadable);
        // Files are keyed by device and inode, so "a.png", "./a.png" and a hard link to it all
        // share one decoded bitmap.
        const std::pair<dev_t, ino_t> file{status.st_dev, status.st_ino};
        // A repeated file returns the stored picture without counting its pixels a second time.
        if (auto found = pngPictures_.find(file); found != pngPictures_.end()) return found->second;
        // The read is capped at PngDecoder::maximumFileBytes and only succeeds on a regular file.
        const auto read = file::readRegular(path, PngDecoder::maximumFileBytes);
        if (read.outcome != file::RegularFileRead::Outcome::read) fail(where, unreadable);
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(read.contents.data()),
                                                  read.contents.size());
        // Checks the header and reads its dimensions without decoding, so the budget can be tested
        // before any pixels are allocated.
        const auto header = PngPreflight::check(bytes, PngDecoder::maximumPixels);
        if (!header) fail(where, unreadable);
        // Widened to size_t before multiplying, so width times height cannot overflow a 32-bit
        // product.
        const std::size_t pixels = std::size_t{header->width} * header->height;
        // Written as a subtraction because picturePixels_ never exceeds the budget, so the
        // difference cannot wrap while the sum could. With a budget of 100, 90 used and 20 more,
        // 20 > 10 fails.
        if (pixels > Scenario::maximumPicturePixels - picturePixels_)
            fail(where, unreadable + ": the scenario's pictures would hold more than " +
                            std::to_string(Scenario::maximumPicturePixels) + " pixels in all");
        auto image = PngDecoder::decodeData(bytes);
        if (!image) fail(where, unreadable);
        // Pixels are counted only after a successful decode, so a failing file uses no budget (the
        // whole parse fails anyway).
        picturePixels_ += pixels;
        const auto slash = path.find_last_of('/');
        // The bitmap is named by the last path component: "/a/b/c.png" gives "c.png", and a path
        // without a slash is used whole.
        auto picture = DesktopPicture::bitmap(std::move(image), slash == std::string::npos ? path : path.substr(slash + 1));
        pngPictures_.emplace(file, picture);
        return picture;
    }

    // Only "name" is required. Slides keep file order, and each slide's notes default to the empty
    // text.
    SimulatedPresentation presentation(const json& entry, const std::string& where) {
        requireObject(entry, where);
        allowKeys(entry, where, {"name", "path", "slides"});
        SimulatedPresentation result;
        result.name = text(entry, "name", where);
        result.path = optionalText(entry, "path", where);
        if (entry.contains("slides")) {
            const auto& slides = requireArray(entry["slides"], where + ".slides");
            for (std::size_t i = 0; i < slides.size(); ++i) {
                const std::string at = where + ".slides[" + std::to_string(i) + "]";
                const auto& slideEntry = requireObject(slides[i], at);
                allowKeys(slideEntry, at, {"notes", "notesShapes", "picture"});
                SimulatedSlide slide;
                slide.notes = text(slideEntry, "notes", at, std::string());
                if (slideEntry.contains("picture")) slide.picture = picture(slideEntry["picture"], at + ".picture");
                if (slideEntry.contains("notesShapes")) {
                    const auto& shapes = requireArray(slideEntry["notesShapes"], at + ".notesShapes");
                    for (std::size_t s = 0; s < shapes.size(); ++s) {
                        // A null entry is kept as a shape with no text, distinct from a shape
                        // whose text is empty.
                        if (shapes[s].is_null())
                            slide.notesShapes.emplace_back(std::nullopt);
                        else if (shapes[s].is_string())
                            slide.notesShapes.emplace_back(shapes[s].get<std::string>());
                        else
                            fail(at + ".notesShapes[" + std::to_string(s) + "]", "expected a text or null");
                    }
                }
                result.slides.push_back(std::move(slide));
            }
        }
        return result;
    }

    // Entries are read in order. Each one is built, checked against earlier process identifiers,
    // and remembered in named_ and launched_, but not yet added to the desktop.
    void parseApplications(const json& applications) {
        for (std::size_t i = 0; i < applications.size(); ++i) {
            const std::string where = "applications[" + std::to_string(i) + "]";
            const auto& entry = requireObject(applications[i], where);
            allowKeys(entry, where,
                      {"type", "pid", "name", "version", "bundleIdentifier", "hiddenMembers", "slideShowScreen",
                       "presenterViewScreen", "active", "presentations"});
            const std::string type = text(entry, "type", where);
            // The pid defaults to 0. Any positive value must be at least
            // Desktop::firstSimulatedPid and fit in pid_t; negative values fail.
            const auto pid = integer(entry, "pid", where, 0);
            if (pid < 0 || (pid > 0 && pid < Desktop::firstSimulatedPid) || pid > std::numeric_limits<pid_t>::max())
                fail(where + ".pid", "expected a process identifier of at least " + std::to_string(Desktop::firstSimulatedPid));
            std::shared_ptr<SimulatedApplication> app;
            if (type == "keynote" || type == "powerpoint") {
                std::shared_ptr<SlideShowSimulation> show;
                if (type == "keynote")
                    show = std::make_shared<KeynoteSimulation>(static_cast<pid_t>(pid), text(entry, "name", where, "Keynote"),
                                                               text(entry, "version", where, "13.1"));
                else
                    show = std::make_shared<PowerPointSimulation>(static_cast<pid_t>(pid),
                                                                  text(entry, "name", where, "Microsoft PowerPoint"),
                                                                  text(entry, "version", where, "16.78"));
                if (entry.contains("hiddenMembers")) {
                    const auto& hidden = requireArray(entry["hiddenMembers"], where + ".hiddenMembers");
                    for (const auto& member : hidden) {
                        if (!member.is_string()) fail(where + ".hiddenMembers", "expected texts");
                        // Each listed member name is passed to hideMember, in list order.
                        show->hideMember(member.get<std::string>());
                    }
                }
                auto slideScreen = screenId(entry, "slideShowScreen", where);
                auto presenterScreen = screenId(entry, "presenterViewScreen", where);
                // Without "slideShowScreen" the slide show goes to the desktop's first screen; the
                // presenter view screen stays unset when absent.
                show->setShowDisplays(slideScreen.value_or(desktop_->screens().front().displayId), presenterScreen);
                if (entry.contains("presentations")) {
                    const auto& presentations = requireArray(entry["presentations"], where + ".presentations");
                    // Opened back to front so the first listed ends up in front (index 0).
                    for (std::size_t p = presentations.size(); p-- > 0;)
                        show->open(presentation(presentations[p], where + ".presentations[" + std::to_string(p) + "]"));
                }
                app = show;
            } else if (type == "application") {
                // A plain application has neither presentations nor hidden members, so those keys
                // fail instead of being ignored.
                if (entry.contains("presentations") || entry.contains("hiddenMembers"))
                    fail(where, "only keynote and powerpoint have presentations and scripting members");
                app = std::make_shared<SimulatedApplication>(text(entry, "bundleIdentifier", where), text(entry, "name", where),
                                                             static_cast<pid_t>(pid));
            } else {
                fail(where + ".type", "expected \"keynote\", \"powerpoint\" or \"application\"");
            }
            // Only positive identifiers must be unique; several entries may keep pid 0.
            for (const auto& other : named_)
                if (pid > 0 && other.app->processIdentifier() == pid) fail(where + ".pid", "process identifier used twice");
            named_.push_back({type, app});
            // "active" defaults to false.
            launched_.emplace_back(app, boolean(entry, "active", where, false));
        }
    }

    // An explicit name matches a type, bundle identifier or application name, taking the first
    // match in list order. Without a name, the first keynote or powerpoint entry listed is used. A
    // null result is possible only when `required` is false.
    std::shared_ptr<SimulatedApplication> application(const json& entry, const std::string& where, bool required = true) {
        auto name = optionalText(entry, "application", where);
        if (!name) {
            // Default: the only presentation application of the scenario.
            for (const auto& named : named_)
                if (named.type == "keynote" || named.type == "powerpoint") return named.app;
            if (required) fail(where, "missing \"application\"");
            return nullptr;
        }
        for (const auto& named : named_)
            if (named.type == *name || named.app->bundleIdentifier() == *name || named.app->name() == *name) return named.app;
        fail(where + ".application", "no application \"" + *name + "\" in the scenario");
    }

    std::shared_ptr<SlideShowSimulation> presentationApplication(const json& entry, const std::string& where) {
        // A plain application named explicitly fails here, since only SlideShowSimulation
        // instances carry slide-show commands.
        auto show = std::dynamic_pointer_cast<SlideShowSimulation>(application(entry, where));
        if (!show) fail(where + ".application", "not a presentation application");
        return show;
    }

    // Windows are validated and stored now, and handed to the window server only by placeWindows
    // at the end of parse.
    void parseWindows(const json& windows) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const std::string where = "windows[" + std::to_string(i) + "]";
            const auto& entry = requireObject(windows[i], where);
            allowKeys(entry, where, {"owner", "name", "frame", "layer", "picture", "onScreen", "alpha"});
            const std::string owner = text(entry, "owner", where);
            std::shared_ptr<SimulatedApplication> app;
            // Unlike application(), this loop keeps the last matching entry, not the first.
            for (const auto& named : named_)
                if (named.type == owner || named.app->bundleIdentifier() == owner || named.app->name() == owner) app = named.app;
            if (!app) fail(where + ".owner", "no application \"" + owner + "\" in the scenario");
            DesktopWindow window;
            window.ownerName = app->name();
            window.name = optionalText(entry, "name", where);
            // "frame" is required here, unlike for screens.
            if (!entry.contains("frame")) fail(where, "missing \"frame\"");
            window.bounds = rectangle(entry["frame"], where + ".frame");
            window.layer = integer(entry, "layer", where, 0);
            window.onScreen = boolean(entry, "onScreen", where, true);
            window.alpha = number(entry, "alpha", where, 1.0);
            // Alpha may run from 0 to 1 inclusive; any other value fails.
            if (window.alpha < 0 || window.alpha > 1) fail(where + ".alpha", "expected a number from 0 to 1");
            if (entry.contains("picture")) window.picture = picture(entry["picture"], where + ".picture");
            // windowOwners_ runs parallel to windows_: index i of each belongs to the same window.
            windowOwners_.push_back(app);
            windows_.push_back(std::move(window));
        }
    }

    // Each answer is queued in list order as a button title (text) or a button index (whole
    // number); any other type fails.
    void parseAlertAnswers(const json& answers) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const auto& answer = answers[i];
            if (answer.is_string())
                desktop_->alerts().queueAnswer(answer.get<std::string>());
            else if (answer.is_number_integer())
                desktop_->alerts().queueAnswer(static_cast<int>(answer.get<std::int64_t>()));
            else
                fail("alertAnswers[" + std::to_string(i) + "]", "expected a button title or index");
        }
    }

    void parseTimeline(const json& timeline) {
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            const std::string where = "timeline[" + std::to_string(i) + "]";
            // Copied rather than referenced because processOf erases "process" from it before the
            // action checks its own keys.
            json entry = requireObject(timeline[i], where);
            ScenarioAction action;
            action.process = processOf(entry, where);
            const std::string kind = text(entry, "action", where);
            // The time is validated before the action body, so a bad "at" is reported even when
            // the rest of the entry is fine.
            action.time = actionTime(entry, where, kind);
            action.description = kind;
            buildAction(kind, entry, where, action);
            // Actions are stored in file order; perform() addresses them by this index.
            scenario_->actions_.push_back(std::move(action));
        }
    }

    // The optional "process" member, taken out of the entry so the actions' own keys stay strict.
    static ScenarioProcess processOf(json& entry, const std::string& where) {
        auto found = entry.find("process");
        if (found == entry.end()) return ScenarioProcess::main;
        ScenarioProcess process = ScenarioProcess::main;
        // Comparing a JSON value with a text literal is false for non-text values, so a number or
        // null here fails like an unknown name.
        if (*found == "observer")
            process = ScenarioProcess::observer;
        else if (*found != "main")
            fail(where + ".process", "expected \"main\" or \"observer\"");
        entry.erase(found);
        return process;
    }

    // Seconds after play(): only times the main queue can schedule, so an action is never silently
    // lost (or, worse, left to a clock that cannot name its time).
    static double actionTime(const json& entry, const std::string& where, const std::string& kind) {
        auto found = entry.find("at");
        if (found == entry.end()) fail(where, "missing \"at\"");
        // Whole and fractional numbers are both accepted as seconds.
        if (!found->is_number()) fail(where + ".at", "expected a number");
        const double time = found->get<double>();
        if (std::isfinite(time) && time >= 0 && time <= DispatchTime::maximumDelay) return time;
        // The refused value is printed in shortest form, so -1 appears as "-1 s" in the message.
        char shown[32];
        const auto printed = std::to_chars(shown, shown + sizeof shown, time);
        fail(where + ".at", "the \"" + kind + "\" action's time " + std::string(shown, printed.ptr) + " s" +
                                " cannot be scheduled: expected seconds from 0 to " + numberText(DispatchTime::maximumDelay));
    }

    // Each kind has its own allowed keys, always including "at" and "action". Everything is
    // checked now, and the perform closure captures values and application pointers, so running
    // the action needs nothing from the JSON. Presentation indices start at 0; slide numbers start
    // at 1.
    void buildAction(const std::string& kind, const json& entry, const std::string& where, ScenarioAction& action) {
        auto describeApp = [&](const std::shared_ptr<SimulatedApplication>& app) { action.description += " " + app->name(); };
        if (kind == "startSlideShow") {
            allowKeys(entry, where, {"at", "action", "application", "presentation", "slide"});
            auto show = presentationApplication(entry, where);
            const auto index = integer(entry, "presentation", where, 0);
            // The slide number defaults to 1, the first slide.
            const auto slide = integer(entry, "slide", where, 1);
            if (index < 0) fail(where + ".presentation", "expected an index of 0 or more");
            // The upper bound keeps the later cast to int from changing the value.
            if (slide < 1 || slide > std::numeric_limits<int>::max()) fail(where + ".slide", "expected a slide number of 1 or more");
            describeApp(show);
            action.perform = [show, index, slide](Desktop&) {
                show->startSlideShow(static_cast<std::size_t>(index), static_cast<int>(slide));
            };
        } else if (kind == "stopSlideShow" || kind == "showNext" || kind == "showPrevious") {
            allowKeys(entry, where, {"at", "action", "application"});
            auto show = presentationApplication(entry, where);
            describeApp(show);
            // `kind` is captured and compared when the action runs, choosing one of the three
            // commands.
            action.perform = [show, kind](Desktop&) {
                if (kind == "stopSlideShow") show->stopSlideShow();
                else if (kind == "showNext") show->showNext();
                else show->showPrevious();
            };
        } else if (kind == "setNotes" || kind == "deleteSlide") {
            allowKeys(entry, where, {"at", "action", "application", "presentation", "slide", "notes"});
            auto show = presentationApplication(entry, where);
            const auto index = integer(entry, "presentation", where, 0);
            // No fallback: these two kinds must name their slide.
            const auto slide = integer(entry, "slide", where);
            if (index < 0) fail(where + ".presentation", "expected an index of 0 or more");
            if (slide < 1 || slide > std::numeric_limits<int>::max()) fail(where + ".slide", "expected a slide number of 1 or more");
            describeApp(show);
            action.description += " slide " + std::to_string(slide);
            if (kind == "setNotes") {
                std::string notes = text(entry, "notes", where);
                action.perform = [show, index, slide, notes](Desktop&) {
                    show->setNotes(static_cast<std::size_t>(index), static_cast<int>(slide), notes);
                };
            } else {
                action.perform = [show, index, slide](Desktop&) {
                    show->deleteSlide(static_cast<std::size_t>(index), static_cast<int>(slide));
                };
            }
        } else if (kind == "key") {
            allowKeys(entry, where, {"at", "action", "key"});
            const std::string key = text(entry, "key", where);
            // Key names are checked at load time, so an unknown key fails the scenario rather than
            // the run.
            if (!InputEvent::key(key)) fail(where + ".key", "unknown key \"" + key + "\"");
            action.description += " " + key;
            action.perform = [key](Desktop& desktop) { desktop.pressKey(key); };
        } else if (kind == "click") {
            allowKeys(entry, where, {"at", "action", "point", "screen", "button"});
            const std::string button = text(entry, "button", where, std::string("left"));
            if (button != "left" && button != "right") fail(where + ".button", "expected \"left\" or \"right\"");
            const auto type = button == "right" ? InputEvent::Type::rightMouseDown : InputEvent::Type::leftMouseDown;
            Point point;
            // An explicit "point" takes precedence over "screen"; a screen click targets the
            // screen's centre, so (0, 0, 1920, 1080) gives (960, 540).
            if (entry.contains("point")) {
                const auto& p = entry["point"];
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                    !withinCoordinates(p[0].get<double>()) || !withinCoordinates(p[1].get<double>()))
                    fail(where + ".point", "expected [x, y] within " +
                                               std::to_string(static_cast<long>(Scenario::maximumCoordinate)) + " points");
                point = {p[0].get<double>(), p[1].get<double>()};
            } else if (auto id = screenId(entry, "screen", where)) {
                const auto bounds = desktop_->windowServer().screen(*id)->bounds;
                point = {bounds.minX() + bounds.width() / 2, bounds.minY() + bounds.height() / 2};
            } else {
                fail(where, "missing \"point\" or \"screen\"");
            }
            // Coordinates are rounded only for the description; the click uses the exact point.
            action.description += " " + button + " at (" + std::to_string(std::lround(point.x)) + ", " +
                                  std::to_string(std::lround(point.y)) + ")";
            action.perform = [point, type](Desktop& desktop) { desktop.click(point, type); };
        } else if (kind == "chooseMenuItem") {
            allowKeys(entry, where, {"at", "action", "title"});
            const std::string title = text(entry, "title", where);
            action.description += " \"" + title + "\"";
            action.perform = [title](Desktop& desktop) { desktop.statusBar().choose(title); };
        } else if (kind == "openStatusMenu" || kind == "pressMenuButton" || kind == "closeWindow") {
            buildMenuAndWindowAction(kind, entry, where, action);
        } else if (kind == "clickBanner") {
            allowKeys(entry, where, {"at", "action", "part", "title"});
            // The part defaults to "banner", the banner itself.
            const std::string part = text(entry, "part", where, std::string("banner"));
            DesktopBanners::Part which;
            if (part == "banner") which = DesktopBanners::Part::banner;
            else if (part == "action") which = DesktopBanners::Part::actionButton;
            else if (part == "other") which = DesktopBanners::Part::otherButton;
            else fail(where + ".part", "expected \"banner\", \"action\" or \"other\"");
            // The title is optional and passed on unchanged to clickLatest.
            auto title = optionalText(entry, "title", where);
            action.description += " " + part;
            action.perform = [which, title](Desktop& desktop) { desktop.banners().clickLatest(which, title); };
        } else if (kind == "answerAlert") {
            allowKeys(entry, where, {"at", "action", "button"});
            // The button is required; a title or an index is accepted, as in "alertAnswers".
            if (!entry.contains("button")) fail(where, "missing \"button\"");
            DesktopAlerts::Answer answer;
            if (entry["button"].is_string()) answer = entry["button"].get<std::string>();
            else if (entry["button"].is_number_integer()) answer = static_cast<int>(entry["button"].get<std::int64_t>());
            else fail(where + ".button", "expected a button title or index");
            // Unlike "alertAnswers", which queues at load time, this queues the answer only when
            // the action runs.
            action.perform = [answer](Desktop& desktop) { desktop.alerts().queueAnswer(answer); };
        } else if (kind == "activate" || kind == "quit") {
            allowKeys(entry, where, {"at", "action", "application"});
            // With no "application" given, the first listed presentation application is used.
            auto app = application(entry, where);
            describeApp(app);
            if (kind == "activate")
                action.perform = [app](Desktop&) { app->activate(); };
            else
                action.perform = [app](Desktop&) { app->terminate(); };
        } else if (kind == "waitForWindow") {
            allowKeys(entry, where, {"at", "action", "title", "showing"});
            const std::string title = text(entry, "title", where);
            // An empty "showing" matches any content, since finding the empty text always succeeds
            // at position 0.
            const std::string showing = text(entry, "showing", where, std::string());
            action.description += " \"" + title + "\"";
            if (!showing.empty()) action.description += " showing \"" + showing + "\"";
            // The work happens in `until`: it checks the desktop's own on-screen windows for an
            // exact name whose content contains `showing`.
            action.perform = [](Desktop&) {};
            action.until = [title, showing](Desktop& desktop) {
                for (const auto& window : desktop.windowServer().windowsOf(desktop.ownProcessIdentifier()))
                    if (window.onScreen && window.name == title && window.content.find(showing) != std::string::npos)
                        return true;
                return false;
            };
        } else if (kind == "quitDemo") {
            allowKeys(entry, where, {"at", "action"});
            // When requestQuit reports that no one handles the request, the action only leaves a
            // trace line.
            action.perform = [](Desktop& desktop) {
                if (!desktop.requestQuit()) Trace::shared().emit("scenario", "nobody handles quitDemo");
            };
        } else if (auto formKind = FormAction::kindNamed(kind)) {
            FormAction form;
            if (auto error = parseFormAction(*formKind, entry, form)) fail(where, *error);
            action.description += " " + form.description();
            action.perform = [form](Desktop& desktop) { desktop.forms().perform(form); };
        } else {
            fail(where + ".action", "unknown action \"" + kind + "\"");
        }
    }

    // The status menu's and our windows' actions: "openStatusMenu"; "pressMenuButton" with the
    // button's "title"; "closeWindow" with an optional window "title".
    void buildMenuAndWindowAction(const std::string& kind, const json& entry, const std::string& where,
                                  ScenarioAction& action) {
        // The three kinds differ only in keys and in the status bar or desktop call their closures
        // make.
        if (kind == "openStatusMenu") {
            allowKeys(entry, where, {"at", "action"});
            action.perform = [](Desktop& desktop) { desktop.statusBar().open(); };
        } else if (kind == "pressMenuButton") {
            allowKeys(entry, where, {"at", "action", "title"});
            const std::string title = text(entry, "title", where);
            action.description += " \"" + title + "\"";
            action.perform = [title](Desktop& desktop) { desktop.statusBar().press(title); };
        } else {
            allowKeys(entry, where, {"at", "action", "title"});
            // The title is optional; without one the optional is passed on empty to
            // closeOwnWindow.
            auto title = optionalText(entry, "title", where);
            if (title) action.description += " \"" + *title + "\"";
            action.perform = [title](Desktop& desktop) { desktop.closeOwnWindow(title); };
        }
    }

    // Scenario directory, "." when none was given.
    std::string base_;
    std::shared_ptr<Scenario> scenario_;
    // Points into scenario_'s desktop; it is not owned here.
    Desktop* desktop_ = nullptr;
    // In application order; named_ and launched_ get one entry per application, in the same order.
    std::vector<Named> named_;
    std::vector<std::pair<std::shared_ptr<SimulatedApplication>, bool>> launched_;
    std::vector<DesktopWindow> windows_;
    std::vector<std::shared_ptr<SimulatedApplication>> windowOwners_;
    // Decoded pictures keyed by device and inode.
    std::map<std::pair<dev_t, ino_t>, DesktopPicture> pngPictures_;
    // Pixels of all distinct decoded pictures so far, kept at or below
    // Scenario::maximumPicturePixels.
    std::size_t picturePixels_ = 0;

    // Windows are placed once their owners run (and have their process identifiers).
    void placeWindows() {
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            // The owner's identifier is read only now, after parse has added all applications to
            // the desktop.
            windows_[i].ownerPid = windowOwners_[i]->processIdentifier();
            desktop_->windowServer().addWindow(windows_[i]);
        }
    }
};

// Three steps, each returning a failed Result with a message: the depth check on the raw text,
// JSON parsing, then the scenario parser.
Scenario::Result Scenario::parse(std::string_view text, const std::string& baseDirectory) {
    // Runs before JSON parsing, so a deeply nested file is refused before any tree is built.
    if (const auto at = tooDeep(text, maximumDepth))
        return {nullptr, "nested deeper than " + std::to_string(maximumDepth) + " levels (byte " + std::to_string(*at) + ")"};
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& error) {
        // The parser's byte offset is reported so the fault can be found in the file.
        return {nullptr, "not valid JSON (byte " + std::to_string(error.byte) + ")"};
    } catch (const json::exception& error) {
        // A number too large for a double ("1e999") is not a syntax error but is refused as well.
        std::string what = error.what();
        // Strips the library's leading bracketed tag up to "] ", leaving only the readable
        // message.
        if (auto bracket = what.find("] "); what.front() == '[' && bracket != std::string::npos) what.erase(0, bracket + 2);
        return {nullptr, "not valid JSON: " + what};
    }
    try {
        // An empty base directory becomes ".", so relative picture paths resolve against the
        // current directory.
        ScenarioParser parser(baseDirectory.empty() ? "." : baseDirectory);
        return {parser.parse(root), {}};
    } catch (const ScenarioError& error) {
        return {nullptr, error.message};
    } catch (const json::exception& error) {
        // Catches library errors from JSON reads the parser does not check beforehand, so they too
        // become an error Result.
        return {nullptr, std::string("unreadable scenario: ") + error.what()};
    }
}

Scenario::Result Scenario::load(const std::string& path) {
    // The read is bounded by maximumFileBytes and works only for regular files; each outcome other
    // than read gets its own message.
    const auto loaded = file::readRegular(path, maximumFileBytes);
    switch (loaded.outcome) {
    case file::RegularFileRead::Outcome::read: break;
    case file::RegularFileRead::Outcome::missing: return {nullptr, path + ": no such file"};
    case file::RegularFileRead::Outcome::notRegular: return {nullptr, path + ": not a regular file"};
    case file::RegularFileRead::Outcome::tooLarge:
        return {nullptr, path + ": larger than " + std::to_string(maximumFileBytes) + " bytes"};
    case file::RegularFileRead::Outcome::failed: return {nullptr, path + ": cannot be read"};
    }
    auto slash = path.find_last_of('/');
    // The base is the file's directory: "/a/b.json" gives "/a", "/b.json" gives "/" (a slash at 0
    // keeps one character), and "b.json" gives ".".
    auto result = parse(loaded.contents, slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash));
    // On failure the file path is prefixed, giving messages such as "x.json: screens[0]: expected
    // an object".
    if (!result) result.error = path + ": " + result.error;
    return result;
}

// An index past the end is ignored. The description is traced before the action runs, so it
// appears even when the action does nothing visible.
void Scenario::perform(std::size_t index) const {
    if (index >= actions_.size()) return;
    Trace::shared().emit("scenario", actions_[index].description);
    actions_[index].perform(*desktop_);
}

}  // namespace platform
