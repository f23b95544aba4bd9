#pragma once
// Assembles the movie every program shows: SWF 7, uncompressed, a 550 by 400 pixel stage at 12
// frames per second, one frame, white background colour; the kit's classes in init scripts of
// "__Packages." clips, the component symbols registered under their linkage names, the stage,
// the eleven accessibility scripts and the main script.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "tools/moviegen/script_compiler.h"

namespace moviegen {

struct GeneratorOptions {
    std::filesystem::path sourceDir; // resources/movie
    std::string fontPath;            // the outlines of the focus display's caption
    // Compiles every script; without one the movie is generated with no scripts at all (same
    // symbols and placements, no actions).
    ScriptCompiler* compiler = nullptr;
};

[[nodiscard]] engine::Result<std::vector<std::uint8_t>> generateMovie(const GeneratorOptions& options);

} // namespace moviegen
