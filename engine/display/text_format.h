#pragma once
// Character and paragraph formatting of edit texts, as TextFormat objects and the basic HTML
// tags carry it. Unset members mean "as before" when applied, "mixed" when read.

#include "engine/display/geometry.h"

#include <optional>
#include <string>

namespace display {

enum class TextAlign { Left, Right, Center, Justify };

struct TextFormat {
    std::optional<std::string> font; // a family, or "_sans", "_serif", "_typewriter"
    std::optional<double> size;      // pixels
    std::optional<Rgba> color;
    std::optional<bool> bold, italic, underline;
    std::optional<TextAlign> align;
    std::optional<double> leftMargin, rightMargin, indent, leading; // pixels
    std::optional<std::string> url;

    // This format with every member `other` sets taken from it.
    TextFormat mergedWith(const TextFormat& other) const;
    bool operator==(const TextFormat&) const = default;
};

} // namespace display
