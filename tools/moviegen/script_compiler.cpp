/*
 * Adapts the ascompiler library to the generator's compiler interface by converting the argument
 * and result types on each side. It holds no state, so calls are independent of each other.
 */
#include "tools/moviegen/script_compiler.h"

#include "compiler/compiler.h"

namespace moviegen {

namespace {

class ProjectCompiler : public ScriptCompiler {
public:
    engine::Result<std::vector<std::uint8_t>> compileScript(const std::string& name,
                                                            const std::string& source) override
    {
        return ascompiler::compileScript({name, source});
    }

    engine::Result<std::vector<ClassInitScript>>
    compileClasses(const std::vector<ClassSource>& sources) override
    {
        // All classes go to the compiler in one call, not one by one, so that a class can be
        // resolved against another in the list.
        std::vector<ascompiler::SourceFile> files;
        for (const ClassSource& source : sources) files.push_back({source.file, source.text});
        ENGINE_TRY_ASSIGN(auto compiled, ascompiler::compileClasses(files));
        std::vector<ClassInitScript> scripts;
        // Moving is fine here because the compiled list is local and is not read again.
        for (auto& c : compiled) scripts.push_back({std::move(c.name), std::move(c.actions)});
        return scripts;
    }
};

} // namespace

std::unique_ptr<ScriptCompiler> makeScriptCompiler()
{
    return std::make_unique<ProjectCompiler>();
}

} // namespace moviegen
