// Feeds arbitrary text to the script compiler, as a script and as a class file: it must return
// bytes or an error, never crash or hang, and what it returns must decode as actions. The
// compiler's own #include resolution reads files, which a fuzzer must never do, so text naming
// #include goes to the parser instead, with includes served from memory: each file it includes is
// the input itself.

#include "compiler/compiler.h"
#include "compiler/diagnostics.h"
#include "compiler/parser.h"
#include "swf/instruction.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// A script name inside an empty folder, so that nothing resolves relative to the working folder.
const std::string& scriptName() {
    static std::string folder;
    static const std::string name = [] {
        folder = (std::filesystem::temp_directory_path() / "fuzz_compile_XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        std::atexit([] { std::filesystem::remove(folder); });
        return folder + "/script.as";
    }();
    return name;
}

// Enough to pass the limit on include depth and to carry code nesting across files; the limits on
// the number and size of all included files have their own tests, and reaching them on every
// input would make each run slow enough to time out.
constexpr int kServedIncludes = 24;

void parseWithIncludesFromMemory(const std::string& text) {
    ascompiler::Diagnostics diagnostics;
    int served = 0;
    const ascompiler::IncludeLoader servesItself =
        [&](const std::string& requested,
            const ascompiler::SourcePosition&) -> std::optional<ascompiler::LoadedSource> {
        if (++served > kServedIncludes) return std::nullopt;
        return ascompiler::LoadedSource{requested, text};
    };
    (void)ascompiler::parseProgram({scriptName(), text}, diagnostics, servesItself);
}

// What compiles must be whole actions ending in End.
void checkActions(const ascompiler::Bytes& actions) {
    if (actions.empty() || actions.back() != 0) std::abort();
    if (!swf::decodeActions(actions).ok()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("#include") != std::string::npos) {
        parseWithIncludesFromMemory(text);
        return 0;
    }
    // As a frame script, and as a class file, which is the only way into the class compiler.
    if (auto script = ascompiler::compileScript({scriptName(), text})) checkActions(*script);
    if (auto classes = ascompiler::compileClasses({{scriptName(), text}}))
        for (const ascompiler::CompiledClass& compiled : *classes)
            checkActions(compiled.actions);
    return 0;
}
