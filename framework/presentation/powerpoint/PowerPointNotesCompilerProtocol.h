#pragma once
// Joins the texts of a notes page's shapes into the slide's notes.
#include "platform/scripting/ScriptingObject.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

using ScriptingElements = std::vector<std::shared_ptr<platform::ScriptingObject>>;

class PowerPointNotesCompilerProtocol {
public:
    PowerPointNotesCompilerProtocol() = default;
    PowerPointNotesCompilerProtocol(const PowerPointNotesCompilerProtocol&) = delete;
    PowerPointNotesCompilerProtocol& operator=(const PowerPointNotesCompilerProtocol&) = delete;
    virtual ~PowerPointNotesCompilerProtocol() = default;

    virtual std::string compileNotes(const ScriptingElements& fromShapes) const = 0;
};

} // namespace velmora
