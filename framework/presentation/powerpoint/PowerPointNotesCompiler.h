#pragma once
// The shapes' texts in enumeration order, joined with nothing between them; a shape without text
// adds nothing. Immutable.
#include "framework/presentation/powerpoint/PowerPointNotesCompilerProtocol.h"
#include "framework/presentation/powerpoint/PowerPointShapeParserProtocol.h"

#include <memory>

namespace velmora {

class PowerPointNotesCompiler final : public PowerPointNotesCompilerProtocol {
public:
    // Null means a PowerPointShapeParser.
    explicit PowerPointNotesCompiler(std::shared_ptr<const PowerPointShapeParserProtocol> shapeParser = nullptr);

    const std::shared_ptr<const PowerPointShapeParserProtocol>& shapeParser() const { return shapeParser_; }

    std::string compileNotes(const ScriptingElements& fromShapes) const override;

private:
    const std::shared_ptr<const PowerPointShapeParserProtocol> shapeParser_;
};

} // namespace velmora
