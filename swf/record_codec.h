#pragma once
// Reading and writing the basic records and shapes (internal to the SWF library).

#include "swf/bit_io.h"
#include "swf/records.h"
#include "swf/shape.h"

namespace swf::codec {

// Which generation of shape tag a shape belongs to: decides RGB or RGBA colours, extended style
// counts and new styles.
enum class ShapeKind { Shape1, Shape2, Shape3, Glyph, Morph };

Rgba readRgb(io::Reader& in);
Rgba readRgba(io::Reader& in);
void writeRgb(io::Writer& out, const Rgba& color);
void writeRgba(io::Writer& out, const Rgba& color);

Rect readRect(io::Reader& in);
void writeRect(io::Writer& out, const Rect& rect, bool canonical);

Matrix readMatrix(io::Reader& in);
void writeMatrix(io::Writer& out, const Matrix& matrix, bool canonical);

ColorTransform readColorTransform(io::Reader& in, bool withAlpha);
void writeColorTransform(io::Writer& out, const ColorTransform& transform, bool withAlpha,
                         bool canonical);

// SHAPEWITHSTYLE (Shape1..3) or SHAPE (Glyph, Morph: no style arrays). The records are gathered
// in `scratch` when given (its contents are replaced), then copied to an exactly sized vector.
void readShape(io::Reader& in, ShapeKind kind, Shape& shape,
               std::vector<ShapeRecord>* scratch = nullptr);
void writeShape(io::Writer& out, ShapeKind kind, const Shape& shape, bool canonical);

// Style arrays alone (the morph tag has its own arrays but uses these counts).
std::size_t readStyleCount(io::Reader& in, bool extendedAllowed, bool& extended);
void writeStyleCount(io::Writer& out, std::size_t count, bool extendedAllowed, bool extended);

} // namespace swf::codec
