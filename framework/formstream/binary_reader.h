#pragma once
// Reads a binary form stream ("TPF0", then the root object). Every count is checked against what
// is left and nesting is bounded, so a damaged stream raises EReadError naming what was expected
// and its byte offset, never reads out of bounds or allocates beyond the stream's size.

#include "framework/formstream/form_tree.h"

#include <cstddef>
#include <cstdint>

namespace framework::formstream {

// Deeper nesting of objects, lists and collections than this is refused.
inline constexpr int kMaximumNesting = 64;

FormObject readFormStream(const std::uint8_t* data, std::size_t size);

} // namespace framework::formstream
