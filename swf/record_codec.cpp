/*
 * Reads and writes the bit-packed records that SWF tags are built from: colours, rectangles,
 * matrices, colour transforms, fill and line styles, and shapes. Readers keep the field widths
 * they met next to the values; writers compute the smallest width that holds the values and,
 * unless canonical output is asked for, keep the stored one where it is larger. Shapes carry state
 * along their record list, because each new style set changes the width of the style indices that
 * follow, so records must be handled in order. Problems are flagged on the stream with fail rather
 * than returned, so callers have to check the stream.
 */
#include "swf/record_codec.h"

#include <algorithm>

namespace swf::codec {
namespace {

// Needed 11 and stored 15 gives 15, or 11 when canonical. Needed 12 and stored 9 gives 12 either
// way, so a value edited after reading never gets a field too narrow for it.
unsigned widthFor(unsigned needed, unsigned stored, bool canonical) {
    return canonical ? needed : std::max(needed, stored);
}

// Readers and writers both ask this one function, which keeps them agreed on three or four bytes
// per colour. For the other kinds the alpha keeps its default on reading and is not written.
bool hasAlpha(ShapeKind kind) {
    return kind == ShapeKind::Shape3 || kind == ShapeKind::Morph;
}

Rgba readColor(io::Reader& in, ShapeKind kind) {
    return hasAlpha(kind) ? readRgba(in) : readRgb(in);
}
void writeColor(io::Writer& out, const Rgba& color, ShapeKind kind) {
    hasAlpha(kind) ? writeRgba(out, color) : writeRgb(out, color);
}

// The two modes and the count share one byte, so 0x03 means both modes 0 and three records.
Gradient readGradient(io::Reader& in, ShapeKind kind) {
    Gradient gradient;
    gradient.spreadMode = static_cast<std::uint8_t>(in.ub(2));
    gradient.interpolationMode = static_cast<std::uint8_t>(in.ub(2));
    unsigned count = in.ub(4);
    // Four bytes, a ratio and an RGB colour, is the smallest record; with alpha it is five. The
    // test is therefore a lower bound made before the resize, and the reads themselves catch the
    // rest.
    if (!in.fits(count, 4, "gradient record")) return gradient;
    gradient.records.resize(count);
    for (auto& record : gradient.records) {
        record.ratio = in.u8();
        record.color = readColor(in, kind);
    }
    return gradient;
}

void writeGradient(io::Writer& out, const Gradient& gradient, ShapeKind kind) {
    if (gradient.records.size() > 15) out.fail("a gradient has more than 15 records");
    out.ub(2, gradient.spreadMode);
    out.ub(2, gradient.interpolationMode);
    // The count field has four bits, so the value is held to 15 even after the failure above has
    // been flagged.
    out.ub(4, static_cast<std::uint32_t>(std::min<std::size_t>(gradient.records.size(), 15)));
    for (const auto& record : gradient.records) {
        out.u8(record.ratio);
        writeColor(out, record.color, kind);
    }
}

// The type byte decides which fields follow. Gradients have their matrix first and then the colour
// records, while bitmaps have the id first and then the matrix; writeFillStyle has to keep the
// same order.
FillStyle readFillStyle(io::Reader& in, ShapeKind kind) {
    FillStyle style;
    std::uint8_t type = in.u8();
    style.type = static_cast<FillStyleType>(type);
    if (type == 0x00) {
        style.color = readColor(in, kind);
    } else if (type == 0x10 || type == 0x12) {
        style.matrix = readMatrix(in);
        style.gradient = readGradient(in, kind);
    } else if (type >= 0x40 && type <= 0x43) {
        style.bitmapId = in.u16();
        style.matrix = readMatrix(in);
    } else {
        // The length of an unknown style cannot be told, so nothing after it could be read in
        // step; the stream fails here and readStyles stops its loop.
        in.fail("unknown fill style type " + std::to_string(type));
    }
    return style;
}

void writeFillStyle(io::Writer& out, const FillStyle& style, ShapeKind kind, bool canonical) {
    out.u8(static_cast<std::uint8_t>(style.type));
    if (style.type == FillStyleType::Solid) {
        writeColor(out, style.color, kind);
    } else if (isGradient(style.type)) {
        writeMatrix(out, style.matrix, canonical);
        writeGradient(out, style.gradient, kind);
    } else if (isBitmap(style.type)) {
        out.u16(style.bitmapId);
        writeMatrix(out, style.matrix, canonical);
    } else {
        out.fail("unknown fill style type");
    }
}

// Reads the fill array and then the line array, each behind its own count. The index widths that
// follow them in a shape are left to readShape.
void readStyles(io::Reader& in, ShapeKind kind, ShapeStyles& styles) {
    bool extendedFills = kind != ShapeKind::Shape1;
    std::size_t fillCount = readStyleCount(in, extendedFills, styles.fillCountExtended);
    // A fill style takes at least its type byte, so a count larger than the remaining data is
    // refused before memory is reserved for it.
    if (!in.fits(fillCount, 1, "fill style")) return;
    styles.fills.reserve(fillCount);
    for (std::size_t i = 0; i < fillCount && in.ok(); ++i)
        styles.fills.push_back(readFillStyle(in, kind));
    // The line count takes the extended form in every generation.
    std::size_t lineCount = readStyleCount(in, true, styles.lineCountExtended);
    // Five bytes is the smallest line style: two for the width and three for an RGB colour.
    if (!in.fits(lineCount, 5, "line style")) return;
    styles.lines.resize(lineCount);
    for (auto& line : styles.lines) {
        line.width = in.u16();
        line.color = readColor(in, kind);
    }
}

void writeStyles(io::Writer& out, ShapeKind kind, const ShapeStyles& styles, bool canonical) {
    // The long count form is repeated only outside canonical mode; a count that needs it gets it
    // in both modes.
    writeStyleCount(out, styles.fills.size(), kind != ShapeKind::Shape1,
                    styles.fillCountExtended && !canonical);
    for (const auto& fill : styles.fills)
        writeFillStyle(out, fill, kind, canonical);
    writeStyleCount(out, styles.lines.size(), true, styles.lineCountExtended && !canonical);
    for (const auto& line : styles.lines) {
        out.u16(line.width);
        writeColor(out, line.color, kind);
    }
}

} // namespace

Rgba readRgb(io::Reader& in) {
    Rgba color;
    color.r = in.u8();
    color.g = in.u8();
    color.b = in.u8();
    return color;
}

Rgba readRgba(io::Reader& in) {
    Rgba color = readRgb(in);
    color.a = in.u8();
    return color;
}

void writeRgb(io::Writer& out, const Rgba& color) {
    out.u8(color.r);
    out.u8(color.g);
    out.u8(color.b);
}

void writeRgba(io::Writer& out, const Rgba& color) {
    writeRgb(out, color);
    out.u8(color.a);
}

// One 5-bit width serves all four coordinates. The record begins and ends on a byte boundary, so a
// width of 14 takes 5 + 4 * 14 = 61 bits, padded to 8 bytes.
Rect readRect(io::Reader& in) {
    in.align();
    Rect rect;
    unsigned bits = in.ub(5);
    rect.bits = static_cast<std::uint8_t>(bits);
    rect.xMin = in.sb(bits);
    rect.xMax = in.sb(bits);
    rect.yMin = in.sb(bits);
    rect.yMax = in.sb(bits);
    in.align();
    return rect;
}

void writeRect(io::Writer& out, const Rect& rect, bool canonical) {
    out.align();
    // The widest coordinate sets the width for all four: 8000 needs 14 bits with its sign, even if
    // the other three are 0.
    unsigned needed = std::max({io::signedBits(rect.xMin), io::signedBits(rect.xMax),
                                io::signedBits(rect.yMin), io::signedBits(rect.yMax)});
    unsigned bits = widthFor(needed, rect.bits, canonical);
    // The width field has five bits, so 31 is its limit. After the failure the mask only keeps the
    // field itself in range.
    if (bits > 31) out.fail("rectangle coordinate out of range");
    out.ub(5, bits & 31);
    out.sb(bits, rect.xMin);
    out.sb(bits, rect.xMax);
    out.sb(bits, rect.yMin);
    out.sb(bits, rect.yMax);
    out.align();
}

// Scale and rotation are optional and keep the Matrix defaults when their flag is clear. The flags
// are stored as well as the values, so an identity scale that was written out explicitly can be
// told from an absent one.
Matrix readMatrix(io::Reader& in) {
    in.align();
    Matrix matrix;
    matrix.hasScale = in.flag();
    if (matrix.hasScale) {
        unsigned bits = in.ub(5);
        matrix.scaleBits = static_cast<std::uint8_t>(bits);
        matrix.scaleX = in.sb(bits);
        matrix.scaleY = in.sb(bits);
    }
    matrix.hasRotate = in.flag();
    if (matrix.hasRotate) {
        unsigned bits = in.ub(5);
        matrix.rotateBits = static_cast<std::uint8_t>(bits);
        matrix.rotateSkew0 = in.sb(bits);
        matrix.rotateSkew1 = in.sb(bits);
    }
    // Translation has no presence flag; its width field is there in every matrix.
    unsigned bits = in.ub(5);
    matrix.translateBits = static_cast<std::uint8_t>(bits);
    matrix.translateX = in.sb(bits);
    matrix.translateY = in.sb(bits);
    in.align();
    return matrix;
}

void writeMatrix(io::Writer& out, const Matrix& matrix, bool canonical) {
    out.align();
    // Writes one width and the two values that share it. Each pair gets its own width, so a large
    // translation does not widen the scale.
    auto pair = [&](std::int32_t a, std::int32_t b, std::uint8_t stored) {
        unsigned bits = widthFor(std::max(io::signedBits(a), io::signedBits(b)), stored, canonical);
        if (bits > 31) out.fail("matrix value out of range");
        out.ub(5, bits & 31);
        out.sb(bits, a);
        out.sb(bits, b);
    };
    // Values that differ from the identity force the flag on, so a matrix filled in by code that
    // left hasScale false still keeps its scale. A set flag is kept even for an identity scale, in
    // canonical mode too.
    bool hasScale = matrix.hasScale || matrix.scaleX != Matrix::one || matrix.scaleY != Matrix::one;
    out.flag(hasScale);
    if (hasScale) pair(matrix.scaleX, matrix.scaleY, matrix.scaleBits);
    bool hasRotate = matrix.hasRotate || matrix.rotateSkew0 != 0 || matrix.rotateSkew1 != 0;
    out.flag(hasRotate);
    if (hasRotate) pair(matrix.rotateSkew0, matrix.rotateSkew1, matrix.rotateBits);
    pair(matrix.translateX, matrix.translateY, matrix.translateBits);
    out.align();
}

// The add flag precedes the multiply flag, yet the multiply terms precede the add terms. All terms
// share one 4-bit width, at most 15 bits, so the casts to 16 bits lose nothing.
ColorTransform readColorTransform(io::Reader& in, bool withAlpha) {
    in.align();
    ColorTransform cx;
    cx.hasAdd = in.flag();
    cx.hasMult = in.flag();
    unsigned bits = in.ub(4);
    cx.bits = static_cast<std::uint8_t>(bits);
    if (cx.hasMult) {
        cx.redMult = static_cast<std::int16_t>(in.sb(bits));
        cx.greenMult = static_cast<std::int16_t>(in.sb(bits));
        cx.blueMult = static_cast<std::int16_t>(in.sb(bits));
        if (withAlpha) cx.alphaMult = static_cast<std::int16_t>(in.sb(bits));
    }
    if (cx.hasAdd) {
        cx.redAdd = static_cast<std::int16_t>(in.sb(bits));
        cx.greenAdd = static_cast<std::int16_t>(in.sb(bits));
        cx.blueAdd = static_cast<std::int16_t>(in.sb(bits));
        if (withAlpha) cx.alphaAdd = static_cast<std::int16_t>(in.sb(bits));
    }
    in.align();
    return cx;
}

void writeColorTransform(io::Writer& out, const ColorTransform& cx, bool withAlpha,
                         bool canonical) {
    out.align();
    // 256 is the neutral multiplier and 0 the neutral addend. A group is written if its flag is
    // set or a term is not neutral; alpha counts only where the record has room for it.
    bool hasMult = cx.hasMult || cx.redMult != 256 || cx.greenMult != 256 || cx.blueMult != 256 ||
                   (withAlpha && cx.alphaMult != 256);
    bool hasAdd = cx.hasAdd || cx.redAdd != 0 || cx.greenAdd != 0 || cx.blueAdd != 0 ||
                  (withAlpha && cx.alphaAdd != 0);
    // Only groups that will be written count towards the width. With just a redAdd of -100 eight
    // bits are enough, whereas counting the unwritten multipliers of 256 would ask for ten.
    unsigned needed = 0;
    auto consider = [&](std::int16_t v) { needed = std::max(needed, io::signedBits(v)); };
    if (hasMult) {
        consider(cx.redMult), consider(cx.greenMult), consider(cx.blueMult);
        if (withAlpha) consider(cx.alphaMult);
    }
    if (hasAdd) {
        consider(cx.redAdd), consider(cx.greenAdd), consider(cx.blueAdd);
        if (withAlpha) consider(cx.alphaAdd);
    }
    unsigned bits = widthFor(needed, cx.bits, canonical);
    // Fifteen bits hold -16384 to 16383, a narrower range than the 16-bit members have.
    if (bits > 15) out.fail("colour transform term out of range");
    out.flag(hasAdd);
    out.flag(hasMult);
    out.ub(4, bits & 15);
    if (hasMult) {
        out.sb(bits, cx.redMult), out.sb(bits, cx.greenMult), out.sb(bits, cx.blueMult);
        if (withAlpha) out.sb(bits, cx.alphaMult);
    }
    if (hasAdd) {
        out.sb(bits, cx.redAdd), out.sb(bits, cx.greenAdd), out.sb(bits, cx.blueAdd);
        if (withAlpha) out.sb(bits, cx.alphaAdd);
    }
    out.align();
}

// A byte of 0xFF announces a 16-bit count where the tag allows it; elsewhere it is plainly 255. So
// 05 gives 5 and FF 2C 01 gives 300. FF 05 00 gives 5 with extended set, which records that the
// long form was used without need.
std::size_t readStyleCount(io::Reader& in, bool extendedAllowed, bool& extended) {
    std::size_t count = in.u8();
    extended = false;
    if (count == 0xFF && extendedAllowed) {
        count = in.u16();
        extended = count < 0xFF;
    }
    return count;
}

void writeStyleCount(io::Writer& out, std::size_t count, bool extendedAllowed, bool extended) {
    // From 255 up the long form is required, because the byte 0xFF is its marker. Below that,
    // extended matters only if the tag allows the long form.
    if (count < 0xFF && !(extended && extendedAllowed)) {
        out.u8(static_cast<std::uint8_t>(count));
        return;
    }
    if (!extendedAllowed) out.fail("too many styles for this shape tag");
    out.u8(0xFF);
    out.count16(count, "styles");
}

namespace {

// The signed value of the `width` bits of `window` that start `at` bits below its top.
std::int32_t signedField(std::uint64_t window, unsigned at, unsigned width) {
    // The left shift drops everything above the field and puts its sign bit on top; the signed
    // right shift brings it down with the sign spread. The bits 101 with width 3 give -3. The
    // width must not be 0, which would shift by 64; edge widths start at 2.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(window << at) >> (64 - width));
}

// Decodes the edge record at the top of a peeked window (its first bit is set) onto `records`;
// returns the bits it takes, or 0 (and adds nothing) when it is longer than a peek holds.
unsigned peekedEdge(std::uint64_t window, std::vector<ShapeRecord>& records) {
    // Counting from the top, bit 63 is the edge mark the caller has tested, bit 62 says straight,
    // bits 61 to 58 hold the width, and for straight edges bit 57 says general and bit 56
    // vertical.
    bool straight = (window >> 62) & 1;
    unsigned numBits = (window >> 58) & 15;
    // The stored number is two less than the real width, so edge fields have 2 to 17 bits.
    unsigned width = numBits + 2;
    std::int32_t x = 0, y = 0, anchorX = 0, anchorY = 0;
    unsigned flags = 0, used;
    if (straight) {
        if ((window >> 57) & 1) { // general line: at most 7 + 2 * 17 bits
            flags = static_cast<unsigned>(EdgeForm::General);
            x = signedField(window, 7, width);
            y = signedField(window, 7 + width, width);
            used = 7 + 2 * width;
        } else if ((window >> 56) & 1) {
            flags = static_cast<unsigned>(EdgeForm::Vertical);
            y = signedField(window, 8, width);
            used = 8 + width;
        } else {
            flags = static_cast<unsigned>(EdgeForm::Horizontal);
            x = signedField(window, 8, width);
            used = 8 + width;
        }
    } else {
        // A curve has four fields behind six bits of header. A stored width of 10 makes 6 + 4 * 12
        // = 54 bits, but the largest makes 6 + 4 * 17 = 74, more than the 64-bit window holds.
        used = 6 + 4 * width;
        if (used > io::Reader::peekBits) return 0;
        x = signedField(window, 6, width);
        y = signedField(window, 6 + width, width);
        anchorX = signedField(window, 6 + 2 * width, width);
        anchorY = signedField(window, 6 + 3 * width, width);
    }
    // Made whole in one expression: the packed words are built in registers and stored once.
    records.push_back(ShapeRecord{
        .x = x,
        .y = y,
        .anchorX = anchorX,
        .anchorY = anchorY,
        .type = straight ? ShapeRecordType::StraightEdge : ShapeRecordType::CurvedEdge,
        .flags = flags,
        .numBits = numBits,
    });
    return used;
}

} // namespace

// Records collect in the scratch vector, if one is given, so its capacity is reused from shape to
// shape, and are then copied to the shape at their exact number. Whatever the scratch held before
// is cleared, so it must not be the only copy of anything.
void readShape(io::Reader& in, ShapeKind kind, Shape& shape, std::vector<ShapeRecord>* scratch) {
    std::vector<ShapeRecord> local;
    std::vector<ShapeRecord>& records = scratch ? *scratch : local;
    records.clear();
    // Glyph and morph shapes have no style arrays in front of their records here, so their first
    // bits are the two index widths.
    bool withStyles = kind != ShapeKind::Glyph && kind != ShapeKind::Morph;
    if (withStyles) readStyles(in, kind, shape.styles);
    // These locals are the widths in force for the records being read; the copies in the style set
    // let writeShape use the same widths again.
    unsigned fillBits = in.ub(4);
    unsigned lineBits = in.ub(4);
    shape.styles.fillBits = static_cast<std::uint8_t>(fillBits);
    shape.styles.lineBits = static_cast<std::uint8_t>(lineBits);
    while (in.ok()) {
        // Most records are edges that fit in one peeked window: decoded in registers.
        if (std::uint64_t window; in.peek(window) && window >> 63) {
            // Peeking consumes nothing, so on a return of 0 the code below reads the same record
            // again from its first bit. It also serves style changes, the end record and the case
            // where peek yields no window.
            if (unsigned used = peekedEdge(window, records)) {
                in.skip(used);
                continue;
            }
        }
        // Fields are decoded into plain locals and packed once at the end: bit fields
        // written between reads make the compiler mix narrow stores with wider reloads of
        // the same word, which stall store forwarding on every record.
        ShapeRecordType type;
        unsigned flags = 0, numBits = 0;
        std::int32_t x = 0, y = 0, anchorX = 0, anchorY = 0;
        std::uint32_t fill0 = 0, fill1 = 0, line = 0;
        // A set first bit means an edge; a clear one means a style change or the end of the shape.
        if (in.flag()) {
            bool straight = in.flag();
            numBits = in.ub(4);
            unsigned width = numBits + 2;
            if (straight) {
                type = ShapeRecordType::StraightEdge;
                if (in.flag()) {
                    flags = static_cast<unsigned>(EdgeForm::General);
                    x = in.sb(width);
                    y = in.sb(width);
                } else if (in.flag()) {
                    flags = static_cast<unsigned>(EdgeForm::Vertical);
                    y = in.sb(width);
                } else {
                    flags = static_cast<unsigned>(EdgeForm::Horizontal);
                    x = in.sb(width);
                }
            } else {
                type = ShapeRecordType::CurvedEdge;
                x = in.sb(width);
                y = in.sb(width);
                anchorX = in.sb(width);
                anchorY = in.sb(width);
            }
        } else {
            flags = in.ub(5);
            // With the clear bit before them, five clear flags make the six zero bits that
            // writeShape puts last.
            if (flags == 0) break; // end record
            type = ShapeRecordType::StyleChange;
            if (flags & MoveTo) {
                // A move stores its width as it is, without the two added for edges.
                numBits = in.ub(5);
                x = in.sb(numBits);
                y = in.sb(numBits);
            }
            // The indices are read before any new style set, so they use the old widths even when
            // this same record brings new ones.
            if (flags & FillStyle0Change) fill0 = in.ub(fillBits);
            if (flags & FillStyle1Change) fill1 = in.ub(fillBits);
            if (flags & LineStyleChange) line = in.ub(lineBits);
            if (flags & NewStyles) {
                if (kind == ShapeKind::Glyph || kind == ShapeKind::Morph) {
                    in.fail("new styles in a shape without style arrays");
                    break;
                }
                // The n-th record with NewStyles belongs to the n-th entry of shape.newStyles;
                // nothing else links them. The widths read here replace the old ones for the
                // records that follow.
                ShapeStyles styles;
                readStyles(in, kind, styles);
                fillBits = in.ub(4);
                lineBits = in.ub(4);
                styles.fillBits = static_cast<std::uint8_t>(fillBits);
                styles.lineBits = static_cast<std::uint8_t>(lineBits);
                shape.newStyles.push_back(std::move(styles));
            }
        }
        // Within each packed word the widest field goes first, so that the narrower
        // read-modify-writes after it load from within the last store.
        ShapeRecord& record = records.emplace_back();
        record.x = x;
        record.y = y;
        record.anchorX = anchorX;
        record.fillStyle0 = static_cast<std::uint16_t>(fill0);
        record.anchorY = anchorY;
        record.fillStyle1 = static_cast<std::uint16_t>(fill1);
        record.lineStyle = static_cast<std::uint16_t>(line);
        record.numBits = numBits;
        record.flags = flags;
        record.type = type;
    }
    // Shapes are most of a movie's memory: keep no growth slack.
    shape.records.assign(records.begin(), records.end());
    in.align();
}

namespace {

// Bits for the style indices of the records from `from` up to the next new style set.
void neededIndexBits(const std::vector<ShapeRecord>& records, std::size_t from,
                     const ShapeStyles& styles, unsigned& fillBits, unsigned& lineBits) {
    // Starting from the array sizes leaves room for an index to the last style even if no record
    // uses it. Three fills need 2 bits; a record that names index 4 raises that to 3.
    std::uint32_t maxFill = static_cast<std::uint32_t>(styles.fills.size());
    std::uint32_t maxLine = static_cast<std::uint32_t>(styles.lines.size());
    for (std::size_t i = from; i < records.size(); ++i) {
        const auto& record = records[i];
        if (record.type != ShapeRecordType::StyleChange) continue;
        // The record at `from` may itself carry NewStyles, being the one that brought in this
        // style set, so only a later one ends the range.
        if (i != from && record.has(NewStyles)) break;
        if (record.has(FillStyle0Change))
            maxFill = std::max<std::uint32_t>(maxFill, record.fillStyle0);
        if (record.has(FillStyle1Change))
            maxFill = std::max<std::uint32_t>(maxFill, record.fillStyle1);
        if (record.has(LineStyleChange))
            maxLine = std::max<std::uint32_t>(maxLine, record.lineStyle);
    }
    fillBits = io::unsignedBits(maxFill);
    lineBits = io::unsignedBits(maxLine);
}

// Writes the two 4-bit widths and also hands them back through fillBits and lineBits, which the
// record loop uses until the next style set.
void writeIndexBits(io::Writer& out, ShapeKind kind, const std::vector<ShapeRecord>& records,
                    std::size_t from, const ShapeStyles& styles, bool canonical, unsigned& fillBits,
                    unsigned& lineBits) {
    neededIndexBits(records, from, styles, fillBits, lineBits);
    // Glyphs are filled with style 1 even when empty, and say so.
    if (kind == ShapeKind::Glyph) fillBits = std::max(fillBits, 1u);
    fillBits = widthFor(fillBits, styles.fillBits, canonical);
    lineBits = widthFor(lineBits, styles.lineBits, canonical);
    if (fillBits > 15 || lineBits > 15) out.fail("too many styles for the index fields");
    out.ub(4, fillBits & 15);
    out.ub(4, lineBits & 15);
}

} // namespace

// Writes the fields in the order readShape takes them. The canonical flag changes only field
// widths and the form of the counts, not which records are written.
void writeShape(io::Writer& out, ShapeKind kind, const Shape& shape, bool canonical) {
    bool withStyles = kind != ShapeKind::Glyph && kind != ShapeKind::Morph;
    if (withStyles) writeStyles(out, kind, shape.styles, canonical);
    out.align();
    unsigned fillBits = 0, lineBits = 0;
    writeIndexBits(out, kind, shape.records, 0, shape.styles, canonical, fillBits, lineBits);
    // Moves on with each NewStyles record, so adding or removing such a record means doing the
    // same at the matching place in shape.newStyles.
    std::size_t newStyleIndex = 0;
    const auto& records = shape.records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        switch (record.type) {
        case ShapeRecordType::StyleChange: {
            // Zero flags would come out as the six zero bits of the end record and cut the shape
            // short, and values above 0x1F do not fit the five flag bits.
            if (record.flags == 0 || record.flags > 0x1F) {
                out.fail("a style change record changes nothing");
                break;
            }
            out.flag(false);
            out.ub(5, record.flags);
            if (record.has(MoveTo)) {
                unsigned bits =
                    widthFor(std::max(io::signedBits(record.x), io::signedBits(record.y)),
                             record.numBits, canonical);
                if (bits > 31) out.fail("move-to out of range");
                out.ub(5, bits & 31);
                out.sb(bits, record.x);
                out.sb(bits, record.y);
            }
            // Written with the widths in force before this record, since the reader learns of the
            // new ones only afterwards.
            if (record.has(FillStyle0Change)) out.ub(fillBits, record.fillStyle0);
            if (record.has(FillStyle1Change)) out.ub(fillBits, record.fillStyle1);
            if (record.has(LineStyleChange)) out.ub(lineBits, record.lineStyle);
            if (record.has(NewStyles)) {
                if (!withStyles || newStyleIndex >= shape.newStyles.size()) {
                    out.fail("a new-styles record without its style set");
                    break;
                }
                const auto& styles = shape.newStyles[newStyleIndex++];
                writeStyles(out, kind, styles, canonical);
                out.align();
                // Starts measuring at this record and overwrites both widths, so it has to come
                // after the indices above.
                writeIndexBits(out, kind, records, i, styles, canonical, fillBits, lineBits);
            }
            break;
        }
        case ShapeRecordType::StraightEdge: {
            auto form = record.edgeForm();
            // The short forms carry a single delta. A horizontal edge with x 40 and y 5 is
            // therefore written as a general line, which keeps both.
            if (form == EdgeForm::Horizontal && record.y != 0) form = EdgeForm::General;
            if (form == EdgeForm::Vertical && record.x != 0) form = EdgeForm::General;
            unsigned needed =
                form == EdgeForm::General
                    ? std::max(io::signedBits(record.x), io::signedBits(record.y))
                    : io::signedBits(form == EdgeForm::Vertical ? record.y : record.x);
            // Two bits is the smallest width the field can express, as it stores the width less
            // two. A horizontal edge of 100 needs 8 bits, stores 6, and takes 8 + 8 = 16 bits in
            // all.
            unsigned width = widthFor(std::max(needed, 2u), record.numBits + 2u, canonical);
            if (width > 17) out.fail("edge delta out of range");
            out.flag(true);
            out.flag(true);
            out.ub(4, (width - 2) & 15);
            out.flag(form == EdgeForm::General);
            if (form == EdgeForm::General) {
                out.sb(width, record.x);
                out.sb(width, record.y);
            } else {
                out.flag(form == EdgeForm::Vertical);
                out.sb(width, form == EdgeForm::Vertical ? record.y : record.x);
            }
            break;
        }
        case ShapeRecordType::CurvedEdge: {
            // All four deltas share one width, so a single long one widens the others.
            unsigned needed =
                std::max({io::signedBits(record.x), io::signedBits(record.y),
                          io::signedBits(record.anchorX), io::signedBits(record.anchorY), 2u});
            unsigned width = widthFor(needed, record.numBits + 2u, canonical);
            if (width > 17) out.fail("curve delta out of range");
            out.flag(true);
            out.flag(false);
            out.ub(4, (width - 2) & 15);
            out.sb(width, record.x);
            out.sb(width, record.y);
            out.sb(width, record.anchorX);
            out.sb(width, record.anchorY);
            break;
        }
        }
    }
    // The end record: a clear edge bit and five clear flags. readShape stops on it, and the
    // padding after it lets the next record start on a byte.
    out.ub(6, 0);
    out.align();
}

} // namespace swf::codec
