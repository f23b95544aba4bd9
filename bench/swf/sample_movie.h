#pragma once
// The generated movie the reader benchmarks decode: shapes of lines and curves, sprites that
// place and move them, and frame scripts, grown until the file reaches a size.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace swfbench {

// One action block of constant-pool pushes, variable access, a comparison and a branch.
std::vector<std::uint8_t> sampleScript(std::mt19937& random);
// A movie of at least `targetSize` bytes; the same bytes on every call.
std::vector<std::uint8_t> makeSampleMovie(std::size_t targetSize);

} // namespace swfbench
