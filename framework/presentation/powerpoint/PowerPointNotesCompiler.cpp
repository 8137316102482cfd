#include "framework/presentation/powerpoint/PowerPointNotesCompiler.h"

#include "framework/presentation/powerpoint/PowerPointShapeParser.h"

namespace velmora {

PowerPointNotesCompiler::PowerPointNotesCompiler(std::shared_ptr<const PowerPointShapeParserProtocol> shapeParser)
    : shapeParser_(shapeParser ? std::move(shapeParser) : std::make_shared<PowerPointShapeParser>()) {}

std::string PowerPointNotesCompiler::compileNotes(const ScriptingElements& fromShapes) const {
    std::string notes;
    for (const auto& shape : fromShapes) {
        if (!shape) continue;
        if (auto text = shapeParser_->text(*shape)) {
            // The usual notes page has one text shape: take its text rather than copy it.
            if (notes.empty()) notes = std::move(*text);
            else notes += *text;
        }
    }
    return notes;
}

} // namespace velmora
