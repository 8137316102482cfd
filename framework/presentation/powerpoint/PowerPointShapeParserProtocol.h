#pragma once
// Takes the text of one notes-page shape.
#include "platform/scripting/ScriptingObject.h"

#include <optional>
#include <string>

namespace velmora {

class PowerPointShapeParserProtocol {
public:
    PowerPointShapeParserProtocol() = default;
    PowerPointShapeParserProtocol(const PowerPointShapeParserProtocol&) = delete;
    PowerPointShapeParserProtocol& operator=(const PowerPointShapeParserProtocol&) = delete;
    virtual ~PowerPointShapeParserProtocol() = default;

    // None when the shape holds no text.
    virtual std::optional<std::string> text(const platform::ScriptingObject& fromShape) const = 0;
};

} // namespace velmora
