/*
 * Names the members that the PowerPoint source passes to respondsTo, objectProperty, elements and
 * send, grouped by the scripting object each belongs to; every string must match the dictionary's
 * member name exactly.
 */
#pragma once
// The members of PowerPoint's scripting dictionary that the PowerPoint source sends, by interface.
namespace velmora {

// Each struct has its constructor deleted, so it only scopes constants and cannot be created.
struct PowerPointApplication {
    PowerPointApplication() = delete;
    static constexpr const char* name = "name";
    static constexpr const char* version = "version";
    static constexpr const char* activePresentation = "activePresentation";
};

struct PowerPointPresentation {
    PowerPointPresentation() = delete;
    static constexpr const char* path = "path";
    static constexpr const char* slideShowWindow = "slideShowWindow";
};

struct PowerPointSlideShowWindow {
    PowerPointSlideShowWindow() = delete;
    static constexpr const char* slideshowView = "slideshowView";
};

// goToNextSlide, goToPreviousSlide and exitSlideShow are commands sent to the view; slide is the
// property read to find the current slide.
struct PowerPointSlideShowView {
    PowerPointSlideShowView() = delete;
    static constexpr const char* slide = "slide";
    static constexpr const char* goToNextSlide = "goToNextSlide";
    static constexpr const char* goToPreviousSlide = "goToPreviousSlide";
    static constexpr const char* exitSlideShow = "exitSlideShow";
};

// notesPage is followed from the current slide, and shapes is then read as elements from that
// notes page.
struct PowerPointSlide {
    PowerPointSlide() = delete;
    static constexpr const char* notesPage = "notesPage";  // itself a slide
    static constexpr const char* shapes = "shapes";
    static constexpr const char* slideNumber = "slideNumber";
};

struct PowerPointShape {
    PowerPointShape() = delete;
    static constexpr const char* textFrame = "textFrame";
};

struct PowerPointTextFrame {
    PowerPointTextFrame() = delete;
    static constexpr const char* textRange = "textRange";
    static constexpr const char* hasText = "hasText";
};

struct PowerPointTextRange {
    PowerPointTextRange() = delete;
    static constexpr const char* content = "content";
};

} // namespace velmora
