#pragma once
// Glyph outlines for an embedded font, read from a TrueType or OpenType file with FreeType and
// scaled to the 1024-unit em square of SWF fonts.

#include <string>

#include "base/result.h"
#include "swf/builder.h"

namespace moviegen {

// A font holding exactly the distinct characters of `characters`, under the name `fontName`,
// with layout (ascent, descent, advances, bounds) from the font file. Fails when the file cannot
// be read or lacks one of the characters.
[[nodiscard]] engine::Result<swf::FontSpec> loadFontSubset(const std::string& fontPath,
                                                           const std::string& fontName,
                                                           const std::u16string& characters);

} // namespace moviegen
