#pragma once
// The levels every log call passes.
namespace velmora {

enum class LogLevel { debug, info, error };

} // namespace velmora
