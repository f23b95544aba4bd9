/*
 * Turns script source into text a test can compare: a labelled listing of the actions, or the
 * trace of a one-frame movie. Compile errors come back through the same string, so a caller sees
 * them as a mismatch and needs no separate error path. Only runSources puts "error: " in front of
 * the message.
 */
#include "tests/compiler/script_runner.h"

#include "engine/avm1/standalone.h"
#include "swf/builder.h"
#include "swf/instruction.h"

#include <map>

namespace compiler_test {

std::string disassemble(const ascompiler::Bytes& bytes) {
    auto decoded = swf::decodeActions(bytes);
    if (!decoded) return "undecodable: " + decoded.error().describe();
    std::map<std::int64_t, std::string> labels;
    // The first pass only collects branch targets, since a forward branch needs its label before
    // the target is reached.
    for (const swf::Instruction& instruction : *decoded)
        if (const auto* branch = instruction.as<swf::BranchOperand>())
            labels.emplace(branch->target, "");
    // The map is ordered by offset, so labels are numbered by position: targets 40 and then 12
    // become L2 and L1.
    int next = 1;
    for (auto& [offset, name] : labels)
        name = "L" + std::to_string(next++);

    std::string listing;
    for (const swf::Instruction& instruction : *decoded) {
        if (instruction.action() == swf::ActionCode::End) break;
        if (!listing.empty()) listing += "\n";
        if (auto label = labels.find(instruction.offset); label != labels.end())
            listing += label->second + ": ";
        if (const auto* branch = instruction.as<swf::BranchOperand>())
            listing +=
                std::string(swf::actionName(instruction.code)) + " " + labels[branch->target];
        else
            listing += swf::formatInstruction(instruction);
    }
    // A label at the very end of the block (just before End).
    if (auto end = labels.find(static_cast<std::int64_t>(bytes.size() - 1)); end != labels.end())
        listing += "\n" + end->second + ":";
    return listing;
}

std::string compileToListing(const std::string& source) {
    ascompiler::CompileOptions options;
    // Without a pool, pushed strings appear in the listing themselves and not as pool indexes.
    options.constantPool = false;
    auto bytes = ascompiler::compileScript({"test.as", source}, options);
    if (!bytes) return bytes.error().message;
    return disassemble(*bytes);
}

std::string runSources(const std::vector<ascompiler::SourceFile>& sources,
                       const ascompiler::CompileOptions& compileOptions) {
    auto scripts = ascompiler::compileMovieScripts(sources, compileOptions);
    if (!scripts) return "error: " + scripts.error().message;
    swf::MovieBuilder movie;
    // Each class gets its own empty sprite, exported under its package name, to carry its init
    // script. The order of the classes is kept, so a superclass is set up before its subclass, and
    // all of them before the frame script.
    for (const ascompiler::CompiledClass& compiled : scripts->classes) {
        swf::TimelineBuilder empty;
        empty.showFrame();
        std::uint16_t id = movie.defineSprite(empty);
        movie.exportAssets(id, "__Packages." + compiled.name);
        movie.doInitAction(id, compiled.actions);
    }
    movie.doAction(scripts->frameScript);
    movie.showFrame();
    avm1::StandaloneOptions options;
    options.maxFrames = 1;
    avm1::StandaloneRun run = avm1::runMovieScripts(movie.build(), options);
    std::string output;
    for (const std::string& line : run.trace) {
        if (!output.empty()) output += "\n";
        output += line;
    }
    return output;
}

std::string compileError(const std::string& source) {
    auto bytes = ascompiler::compileScript({"test.as", source});
    return bytes ? std::string() : bytes.error().message;
}

} // namespace compiler_test
