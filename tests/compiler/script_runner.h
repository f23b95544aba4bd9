#pragma once
// Test helpers: compile source and either look at the actions or run them on the script machine.

#include "compiler/compiler.h"

#include <string>
#include <vector>

namespace compiler_test {

// Instructions one per line, branch targets as labels ("L1: Push 1", "If L1"), the End left out.
std::string disassemble(const ascompiler::Bytes& bytes);

// The actions of a script compiled without a constant pool, disassembled; or the error text.
std::string compileToListing(const std::string& source);

// Compiles (class files and a frame script together) into a one-frame movie, runs it and returns
// the trace lines joined by newlines; or "error: " and the compile error.
std::string runSources(const std::vector<ascompiler::SourceFile>& sources,
                       const ascompiler::CompileOptions& options = {});
inline std::string runScript(const std::string& source) {
    return runSources({{"test.as", source}});
}

// The compile error of a script, or "" when it compiles.
std::string compileError(const std::string& source);

} // namespace compiler_test
