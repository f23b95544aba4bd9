#pragma once
// Cascading style sheets for HTML text fields: the rules a script parses (selectors with
// declarations), the character formats they stand for, and the table a field looks tags and
// class attributes up in while it reads its HTML.

#include "engine/display/text_format.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace display {

// Property names in script form (font-size becomes fontSize), values as written, trimmed.
using StyleDeclarations = std::vector<std::pair<std::string, std::string>>;

struct CssRule {
    std::string selector; // "p", ".headline", "a:hover"
    StyleDeclarations declarations;
};

// The rules of a style sheet text, one per selector of each group (`h1, h2 {...}` gives two),
// in source order; nothing when the text is not well formed (a block left open, a declaration
// without a colon, a block with no selector).
std::optional<std::vector<CssRule>> parseCss(std::string_view text);

// "font-family" -> "fontFamily".
std::string scriptPropertyName(std::string_view cssName);

// The character and paragraph format the declarations ask for: color, fontFamily, fontSize,
// fontWeight, fontStyle, textDecoration, textAlign, marginLeft, marginRight, textIndent.
// Others (display, kerning, ...) leave the format unchanged.
TextFormat formatFromStyle(const StyleDeclarations& declarations);

// Formats by selector, as a field applies them: the tag's name, then "." + its class attribute.
struct StyleSheet {
    std::map<std::string, TextFormat, std::less<>> formats;
    const TextFormat* find(std::string_view selector) const;
};

} // namespace display
