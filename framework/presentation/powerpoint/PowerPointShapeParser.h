#pragma once
// A shape's text: the content of its text frame's range, when the frame says it has text.
#include "framework/presentation/powerpoint/PowerPointShapeParserProtocol.h"

namespace velmora {

class PowerPointShapeParser final : public PowerPointShapeParserProtocol {
public:
    PowerPointShapeParser() = default;

    std::optional<std::string> text(const platform::ScriptingObject& fromShape) const override;
};

} // namespace velmora
