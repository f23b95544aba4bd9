#pragma once
// Builds the syntax tree of one source file. Errors are reported as "expected X" at the offending
// token; the parser then skips to the next statement boundary and goes on, so one run finds every
// independent error.

#include "compiler/ast.h"
#include "compiler/diagnostics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ascompiler {

struct LoadedSource {
    std::string name; // as it will appear in messages
    std::string text;
};

// Finds the file an `#include` names, relative to the file that names it; nullopt if absent.
using IncludeLoader = std::function<std::optional<LoadedSource>(const std::string& requested,
                                                                const SourcePosition& from)>;

Program parseProgram(const LoadedSource& source, Diagnostics& diagnostics,
                     const IncludeLoader& loadInclude);

} // namespace ascompiler
