#pragma once
// Writes a form as a binary stream that readFormStream reads back unchanged.

#include "framework/formstream/form_tree.h"

#include <cstdint>
#include <vector>

namespace framework::formstream {

// Raises EWriteError for what the format cannot hold (a name longer than 255 bytes, a String value
// longer than 255 bytes, Null as an item of a list).
std::vector<std::uint8_t> writeFormStream(const FormObject& root);

} // namespace framework::formstream
