#pragma once
// What the generator needs of the ActionScript compiler: the action bytes of one script. Behind
// an interface so the movie's structure can be generated (and checked) with no compiler at all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/result.h"

namespace moviegen {

class ScriptCompiler {
public:
    virtual ~ScriptCompiler() = default;

    // The bytes of one action block, End action included. `name` appears in messages.
    [[nodiscard]] virtual engine::Result<std::vector<std::uint8_t>>
    compile(const std::string& name, const std::string& source) = 0;
};

// The project's compiler, or null when the generator was built without it.
std::unique_ptr<ScriptCompiler> makeScriptCompiler();

} // namespace moviegen
