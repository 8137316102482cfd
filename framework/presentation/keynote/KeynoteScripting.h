#pragma once
// The members of Keynote's scripting dictionary that the Keynote source sends, by interface.
namespace velmora {

struct KeynoteApplication {
    KeynoteApplication() = delete;
    static constexpr const char* name = "name";
    static constexpr const char* version = "version";
    static constexpr const char* windows = "windows";
    static constexpr const char* playing = "playing";
    static constexpr const char* showNext = "showNext";
    static constexpr const char* showPrevious = "showPrevious";
};

struct KeynoteWindow {
    KeynoteWindow() = delete;
    static constexpr const char* document = "document";
};

struct KeynoteDocument {
    KeynoteDocument() = delete;
    static constexpr const char* file = "file";
    static constexpr const char* currentSlide = "currentSlide";
    static constexpr const char* stop = "stop";
};

struct KeynoteSlide {
    KeynoteSlide() = delete;
    static constexpr const char* slideNumber = "slideNumber";
    static constexpr const char* presenterNotes = "presenterNotes";  // a rich text; get() gives the text
};

} // namespace velmora
