/*
 * Walks shape, text frame, text range and content through the scripting bridge, testing each
 * member with respondsTo before reading it; any missing link yields none.
 */
#include "framework/presentation/powerpoint/PowerPointShapeParser.h"

#include "framework/presentation/powerpoint/PowerPointScripting.h"
#include "framework/presentation/scripting/ScriptingReads.h"

namespace velmora {

std::optional<std::string> PowerPointShapeParser::text(const platform::ScriptingObject& fromShape) const {
    if (!fromShape.respondsTo(PowerPointShape::textFrame)) return std::nullopt;
    auto frame = fromShape.objectProperty(PowerPointShape::textFrame);
    if (!frame || !frame->respondsTo(PowerPointTextFrame::textRange)) return std::nullopt;
    auto range = frame->objectProperty(PowerPointTextFrame::textRange);
    if (!range || !range->respondsTo(PowerPointTextRange::content)) return std::nullopt;
    // Shared with PowerPoint until it is known to be wanted: one copy at most.
    auto content = range->textProperty(PowerPointTextRange::content);
    // A frame that cannot answer hasText, or answers false or nothing, gives none even though
    // content was already read.
    if (!frame->respondsTo(PowerPointTextFrame::hasText)) return std::nullopt;
    if (!readBoolean(*frame, PowerPointTextFrame::hasText)) return std::nullopt;
    // Content that reads as absent becomes empty text, so a frame reporting text always yields a
    // value.
    return content ? *content : std::string();
}

} // namespace velmora
