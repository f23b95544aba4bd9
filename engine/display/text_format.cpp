/*
 * Lays one format over another by testing whether each member is set, not its value, so an
 * explicit false or zero still overrides. A member added to TextFormat needs its own line here.
 */
#include "engine/display/text_format.h"

namespace display {

TextFormat TextFormat::mergedWith(const TextFormat& other) const {
    TextFormat out = *this;
    auto take = [](auto& into, const auto& from) {
        if (from) into = from;
    };
    take(out.font, other.font);
    take(out.size, other.size);
    take(out.color, other.color);
    take(out.bold, other.bold);
    take(out.italic, other.italic);
    take(out.underline, other.underline);
    take(out.align, other.align);
    take(out.leftMargin, other.leftMargin);
    take(out.rightMargin, other.rightMargin);
    take(out.indent, other.indent);
    take(out.leading, other.leading);
    take(out.url, other.url);
    return out;
}

} // namespace display
