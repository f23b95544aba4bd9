#pragma once
// The HTML subset of text fields: b, i, u, font (face, size, color), p (align), br, a (href),
// li, textformat (margins, indent, leading) and the common entities. Unknown tags are dropped,
// their text kept.

#include "engine/display/style_sheet.h"
#include "engine/display/text_format.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace display {

struct StyledText {
    std::u16string text;                             // paragraphs separated by '\r'
    std::vector<std::pair<int, TextFormat>> formats; // (start, format), first at 0
};

// `base` gives every member a value; tags change members from there. With a style sheet, a tag
// also takes the format its name selects, then the one its class attribute selects (".name"),
// and tags the sheet names (<headline>) hold text as <span> does.
StyledText parseHtml(std::string_view html, const TextFormat& base,
                     const StyleSheet* sheet = nullptr);
// The player's form: one <P ALIGN=...> per paragraph, <FONT ...> per run, <B>, <I>, <U>.
std::string toHtml(const StyledText& styled);

} // namespace display
