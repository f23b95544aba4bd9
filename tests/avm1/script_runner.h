#pragma once
// "Source in, trace out" for the script tests: compiles a frame script and runs it alone.

#include "compiler/compiler.h"
#include "engine/avm1/standalone.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace avm1::test {

inline std::vector<std::string> traceOf(const std::string& source, int swfVersion = 7) {
    auto bytes = ascompiler::compileScript({"test.as", source});
    if (!bytes) {
        ADD_FAILURE() << "does not compile: " << bytes.error().describe() << "\n" << source;
        return {};
    }
    return runActionBlock(*bytes, swfVersion).trace;
}

// The trace lines joined with "|", so a table of cases reads on one line each.
inline std::string joinedTraceOf(const std::string& source, int swfVersion = 7) {
    std::string joined;
    for (const std::string& line : traceOf(source, swfVersion)) {
        if (!joined.empty()) joined += "|";
        joined += line;
    }
    return joined;
}

} // namespace avm1::test
