#include "tools/moviegen/script_compiler.h"

namespace moviegen {

// Replaced by the compiler-backed implementation once the compiler library takes scripts.
std::unique_ptr<ScriptCompiler> makeScriptCompiler()
{
    return nullptr;
}

} // namespace moviegen
