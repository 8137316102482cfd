#pragma once
// What the simulated Keynote and PowerPoint share: open presentations, one slide show at a time
// with its windows on the window server (the slide window on one screen, optionally a presenter
// view on another; document windows are hidden while the show plays), navigation by scripting
// commands, by C++ calls or by keys and clicks while active, hidden scripting members, and the
// record of received commands. Every visible change is traced in the application's category
// ("keynote: slide 2 of 5"). Any thread: the model sits behind one mutex that is never held
// while calling out (window server, desktop, trace). Window changes are applied one at a time
// under a second lock that guards only the window bookkeeping (the window server never calls
// back into an application).
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/desktop/SimulatedPresentation.h"
#include "platform/foundation/Url.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class SlideShowSimulation : public SimulatedApplication, public ScriptingModel {
public:
    const std::string& version() const { return version_; }

    // Opens the presentation in front of the others; returns its index (0 = front-most).
    std::size_t open(SimulatedPresentation presentation);
    // Closes a document (ends its show). False for a bad index.
    bool close(std::size_t documentIndex);
    std::size_t documentCount() const;

    // The screens the show uses (display identifiers). Without a presenter display, or when it is
    // the slide display or no such screen exists, no presenter view opens. An unknown slide
    // display means the main screen. Applies to the next show start.
    void setShowDisplays(std::uint32_t slideShowDisplay, std::optional<std::uint32_t> presenterDisplay);

    // Starts the show of a document at a slide (1-based) and activates the application.
    bool startSlideShow(std::size_t documentIndex = 0, int slideNumber = 1);
    bool stopSlideShow();
    // Next from the last slide ends the show; previous on the first slide stays.
    bool showNext();
    bool showPrevious();
    bool isPlaying() const;
    // The slide shown; none while no show plays.
    std::optional<int> currentSlideNumber() const;
    std::optional<std::size_t> slideCount(std::size_t documentIndex = 0) const;

    // Model changes a test or scenario makes. Slide numbers are 1-based.
    bool deleteSlide(std::size_t documentIndex, int slideNumber);
    bool setNotes(std::size_t documentIndex, int slideNumber, std::string notes);
    bool setPath(std::size_t documentIndex, std::optional<std::string> path);

    // Hidden members do not respond on any class (models another version of the application).
    void hideMember(const std::string& member);
    void unhideMember(const std::string& member);

    // Commands received through scripting, oldest first ("showNext", "stop", "activate"...);
    // the latest 1000 are kept.
    std::vector<std::string> receivedCommands() const;
    void clearReceivedCommands();

    // SimulatedApplication
    std::shared_ptr<ScriptingModel> scriptingModel() override;
    // While a show plays: right/down arrow, page down, space, return and a left click go
    // forward; left/up arrow, page up and delete go back; Escape ends the show.
    void handleInput(const InputEvent& event) override;

protected:
    // Texts are immutable and shared: scripting reads hand them out without a copy, and a change
    // replaces the text, so a reader keeps what it got.
    using Text = std::shared_ptr<const std::string>;
    static Text makeText(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

    struct Shape {
        std::uint64_t id = 0;
        Text text;  // null: a shape without text
    };
    struct Slide {
        std::uint64_t id = 0;
        std::uint64_t notesPageId = 0;
        Text notes = makeText({});
        std::vector<Shape> notesShapes;
        std::optional<DesktopPicture> picture;
    };
    struct Document {
        std::uint64_t id = 0;
        std::uint64_t windowId = 0;  // its scripting window
        std::string name;
        std::optional<std::string> path;
        std::optional<Url> file;     // the path as a file URL, made when the path is set
        std::vector<Slide> slides;
        std::size_t current = 0;     // index of the current slide
    };
    struct Show {
        std::uint64_t id = 0;        // new for every start: references to an ended show go stale
        std::uint64_t documentId = 0;
    };

    SlideShowSimulation(std::string bundleIdentifier, std::string name, std::string version, pid_t pid);

    // ScriptingModel: a declared member answers unless hidden; a reference exists while the
    // object it names does.
    std::optional<MemberKind> member(const std::string& className, const std::string& name) const override;
    bool exists(const ScriptingReference& reference) const override;

    // The application's scripting dictionary.
    virtual std::optional<MemberKind> declaredMember(const std::string& className, const std::string& name) const = 0;
    // Under mutex_.
    virtual bool existsLocked(const ScriptingReference& reference) const = 0;

    // How its windows are titled.
    virtual std::string slideWindowName(const Document& document) const = 0;
    virtual std::string presenterWindowName(const Document& document) const = 0;

    // Under mutex_.
    bool hidden(const std::string& member) const { return hidden_.count(member) != 0; }
    const Document* document(std::uint64_t id) const;
    Document* document(std::uint64_t id);
    const Document* playingDocument() const;
    const Slide* slide(std::uint64_t id, const Document** owner = nullptr) const;
    const Slide* slideOfNotesPage(std::uint64_t notesPageId, const Document** owner = nullptr) const;
    const Shape* shape(std::uint64_t id) const;
    int slideNumber(const Document& document, std::uint64_t slideId) const;  // 0 when gone
    void record(const std::string& command);
    std::uint64_t newId() { return nextId_++; }

    // Scripting commands call these (not under mutex_): they trace the command, then act.
    void commandReceived(const std::string& command);
    void scriptActivate();

    // SimulatedApplication
    void didLaunch() override;
    void willTerminate() override;

    mutable std::mutex mutex_;
    std::vector<Document> documents_;  // front-most first
    std::optional<Show> show_;

private:
    enum class Step { next, previous };
    bool step(Step step);
    void slideChanged(const std::string& prefix = {});
    // Brings the window server in line with the model.
    void syncWindows();
    std::vector<std::pair<std::string, DesktopWindow>> desiredWindows() const;

    const std::string version_;
    std::set<std::string> hidden_;
    std::vector<std::string> commands_;
    std::uint64_t nextId_ = 1;
    std::uint32_t slideShowDisplay_ = 0;
    std::optional<std::uint32_t> presenterDisplay_;

    std::mutex syncMutex_;  // serializes syncWindows; guards placed_
    std::map<std::string, std::uint32_t> placed_;  // window key -> window number
};

} // namespace platform
