#pragma once
// A simulated Keynote ("com.apple.iWork.Keynote"). Its scripting model:
//   application: name, version (text), playing (Boolean), windows, documents (elements),
//                showNext, showPrevious, activate (commands)
//   window:      name (text), document (object)        -- one per open document, front-most first
//   document:    name (text), file (URL), currentSlide (object), slides (elements), start, stop
//   slide:       slideNumber (integer), presenterNotes (object, a rich text), skipped (Boolean)
//   richText:    get() gives the text
// The slide show window shows the slide's picture; the presenter view shows the presenter-view
// picture. Any thread.
#include "platform/desktop/SlideShowSimulation.h"

namespace platform {

class KeynoteSimulation final : public SlideShowSimulation {
public:
    static constexpr const char* identifier = "com.apple.iWork.Keynote";

    explicit KeynoteSimulation(pid_t pid = 0, std::string name = "Keynote", std::string version = "13.1");

    // ScriptingModel
    ScriptingValue property(const ScriptingReference& reference, const std::string& name) const override;
    std::vector<ScriptingReference> elements(const ScriptingReference& reference, const std::string& name) const override;
    ScriptingValue get(const ScriptingReference& reference) const override;
    Value send(const ScriptingReference& reference, const std::string& command, const Array& arguments) override;
    std::shared_ptr<const std::string> getText(const ScriptingReference& reference) const override;

protected:
    std::optional<MemberKind> declaredMember(const std::string& className, const std::string& name) const override;
    bool existsLocked(const ScriptingReference& reference) const override;
    std::string slideWindowName(const Document& document) const override;
    std::string presenterWindowName(const Document& document) const override;

};

} // namespace platform
