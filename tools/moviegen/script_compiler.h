#pragma once
// What the generator needs of the ActionScript compiler: the action bytes of scripts and of the
// kit's classes. Behind an interface so the movie's structure can be generated (and checked)
// without a compiler.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace moviegen {

struct ClassSource {
    std::string file; // for messages
    std::string text;
};

struct ClassInitScript {
    std::string name;                  // fully qualified: "mx.controls.Button"
    std::vector<std::uint8_t> actions; // the DoInitAction body that defines it
};

class ScriptCompiler {
public:
    virtual ~ScriptCompiler() = default;

    // The bytes of one frame or clip-event script, End action included. `name` appears in
    // messages.
    [[nodiscard]] virtual engine::Result<std::vector<std::uint8_t>>
    compileScript(const std::string& name, const std::string& source) = 0;

    // The classes compiled together, each after the class it extends.
    [[nodiscard]] virtual engine::Result<std::vector<ClassInitScript>>
    compileClasses(const std::vector<ClassSource>& sources) = 0;
};

// The project's compiler, or null when the generator was built without it.
std::unique_ptr<ScriptCompiler> makeScriptCompiler();

} // namespace moviegen
