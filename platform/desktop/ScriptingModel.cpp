#include "platform/desktop/ScriptingModel.h"

namespace platform {

Value ScriptingModel::emptyValue(MemberKind kind) {
    switch (kind) {
    case MemberKind::integer:
        return Value(0);
    case MemberKind::real:
        return Value(0.0);
    case MemberKind::boolean:
        return Value(false);
    case MemberKind::elements:
        return Value(Array{});
    case MemberKind::text:
    case MemberKind::url:
    case MemberKind::object:
    case MemberKind::command:
        break;
    }
    return Value();
}

}  // namespace platform
