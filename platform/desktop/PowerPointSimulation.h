#pragma once
// A simulated PowerPoint ("com.microsoft.Powerpoint"). Its scripting model:
//   application:     name, version (text), activePresentation (object), presentations,
//                    slideShowWindows (elements), activate (command)
//   presentation:    name, path, fullName (text), slideShowWindow (object), slides (elements)
//   slideShowWindow: name (text), slideshowView (object), presentation (object)
//   slideShowView:   slide (object), currentShowPosition (integer), goToNextSlide,
//                    goToPreviousSlide, exitSlideShow (commands)
//   slide:           slideNumber, slideIndex (integer), notesPage (object, itself a slide), shapes
//                    (elements: a notes page's shapes; a slide has none)
//   shape:           name (text), hasTextFrame (Boolean), textFrame (object)
//   textFrame:       hasText (Boolean), textRange (object)
//   textRange:       content (text); get() gives the text
// The slide show window is titled "PowerPoint Slide Show - [<name>]". Any thread.
#include "platform/desktop/SlideShowSimulation.h"

namespace platform {

class PowerPointSimulation final : public SlideShowSimulation {
public:
    static constexpr const char* identifier = "com.microsoft.Powerpoint";

    explicit PowerPointSimulation(pid_t pid = 0, std::string name = "Microsoft PowerPoint",
                                  std::string version = "16.78");

    // ScriptingModel
    ScriptingValue property(const ScriptingReference& reference, const std::string& name) const override;
    std::vector<ScriptingReference> elements(const ScriptingReference& reference, const std::string& name) const override;
    ScriptingValue get(const ScriptingReference& reference) const override;
    Value send(const ScriptingReference& reference, const std::string& command, const Array& arguments) override;
    std::shared_ptr<const std::string> getText(const ScriptingReference& reference) const override;
    std::shared_ptr<const std::string> textProperty(const ScriptingReference& reference,
                                                    const std::string& name) const override;

protected:
    std::optional<MemberKind> declaredMember(const std::string& className, const std::string& name) const override;
    bool existsLocked(const ScriptingReference& reference) const override;
    std::string slideWindowName(const Document& document) const override;
    std::string presenterWindowName(const Document& document) const override;

private:
    // Under mutex_: a shape's text, the empty text when it has none.
    Text textOfShape(std::uint64_t shapeId) const;
};

} // namespace platform
