#pragma once
// "Source in, trace out" for the script tests: compiles a frame script and runs it alone.

#include "compiler/compiler.h"
#include "engine/avm1/standalone.h"
#include "swf/builder.h"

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

// Class files and a frame script compiled together into a one-frame movie, each class in the
// init script of its own exported sprite, then run; the trace lines joined with "|".
inline std::string joinedTraceOfSources(const std::vector<ascompiler::SourceFile>& sources) {
    auto scripts = ascompiler::compileMovieScripts(sources);
    if (!scripts) {
        ADD_FAILURE() << "does not compile: " << scripts.error().describe();
        return {};
    }
    swf::MovieBuilder movie(7);
    for (const ascompiler::CompiledClass& compiled : scripts->classes) {
        swf::TimelineBuilder empty;
        empty.showFrame();
        std::uint16_t id = movie.defineSprite(empty);
        movie.exportAssets(id, "__Packages." + compiled.name);
        movie.doInitAction(id, compiled.actions);
    }
    movie.doAction(scripts->frameScript).showFrame();
    StandaloneOptions options;
    options.maxFrames = 1;
    std::string joined;
    for (const std::string& line : runMovieScripts(movie.build(), options).trace) {
        if (!joined.empty()) joined += "|";
        joined += line;
    }
    return joined;
}

} // namespace avm1::test
