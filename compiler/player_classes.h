#pragma once
// The player's own classes (Object, MovieClip, TextField, ...) as intrinsic class declarations,
// parsed like any source, so user classes are checked against them.

#include <string_view>

namespace ascompiler {

std::string_view playerClassDeclarations();

} // namespace ascompiler
