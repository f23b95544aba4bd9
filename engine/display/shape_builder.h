#pragma once
// Turns shape records into closed contours per fill style and stroke paths per line style.
// The format's edges carry a fill on each side; edges are gathered per fill (reversed where the
// fill is on their right) and chained end to start into contours, so fills are not drawn edge by
// edge.

#include "engine/display/characters.h"

#include <functional>

namespace swf {
struct Shape;
struct ShapeStyles;
struct FillStyle;
} // namespace swf

namespace display {

// How a fill's bitmap id becomes a bitmap (null when the id names none).
using BitmapLookup = std::function<std::shared_ptr<const BitmapDefinition>(std::uint16_t)>;

ShapeDefinition buildShape(const swf::Shape& shape, Rect bounds, const BitmapLookup& bitmaps);
// A glyph outline (one fill, no styles).
QPainterPath buildGlyph(const swf::Shape& glyph);

FillStyle convertFill(const swf::FillStyle& fill, const BitmapLookup& bitmaps);

} // namespace display
