#pragma once
// Lays out formatted text into lines: device fonts measured through Qt's font metrics,
// embedded fonts through their advance tables; word wrap at spaces, or anywhere inside a word
// wider than the line.

#include "engine/display/text_format.h"
#include "engine/display/text_layout.h"

#include <QFont>
#include <string>
#include <utility>
#include <vector>

namespace display {

struct TextLayoutInput {
    std::u16string text;
    std::vector<std::pair<int, TextFormat>> formats; // (start, format), first at 0
    double width = 0;                                // the field box, pixels
    bool wordWrap = false;
    std::shared_ptr<const FontDefinition> embeddedFont; // null: device fonts
};

// The field's inner gutter between its box and the text, pixels.
inline constexpr double kTextGutter = 2.0;

TextLayout buildTextLayout(const TextLayoutInput& input);

// The installed family a format's font stands for ("_sans" to Liberation Sans, ...).
QFont deviceFont(const TextFormat& format);

} // namespace display
