// DefineShape 1 to 3 and DefineMorphShape.

#include "swf/record_codec.h"
#include "swf/tag_codec.h"

namespace swf::codec {
namespace {

// The tag dispatch gives a DefineShape body to three codes only, so the default case stands for
// DefineShape3. The result decides how readShape and writeShape treat colours and style counts.
ShapeKind shapeKind(std::uint16_t code) {
    switch (static_cast<TagCode>(code)) {
    case TagCode::DefineShape:
        return ShapeKind::Shape1;
    case TagCode::DefineShape2:
        return ShapeKind::Shape2;
    default:
        return ShapeKind::Shape3;
    }
}

// Each part of a morph fill is stored as a start and end pair. The type byte decides what follows,
// so an unknown type ends in a failure: there is no length from which the next fill could be
// found.
MorphFillStyle readMorphFill(io::Reader& in) {
    MorphFillStyle style;
    std::uint8_t type = in.u8();
    style.type = static_cast<FillStyleType>(type);
    if (type == 0x00) {
        style.startColor = readRgba(in);
        style.endColor = readRgba(in);
    } else if (type == 0x10 || type == 0x12) {
        style.startMatrix = readMatrix(in);
        style.endMatrix = readMatrix(in);
        std::uint8_t count = in.u8();
        // Checked before the resize, and no record is read after a bad count. The failure stays in
        // the reader, which ends the fill loop in the caller.
        if (count == 0 || count > 15) {
            in.fail("morph gradient has " + std::to_string(count) + " records");
            return style;
        }
        style.gradient.resize(count);
        for (auto& record : style.gradient) {
            record.startRatio = in.u8();
            record.startColor = readRgba(in);
            record.endRatio = in.u8();
            record.endColor = readRgba(in);
        }
    } else if (type >= 0x40 && type <= 0x43) {
        // For bitmaps the id comes before the two matrices; writeMorphFill has to keep the same
        // order.
        style.bitmapId = in.u16();
        style.startMatrix = readMatrix(in);
        style.endMatrix = readMatrix(in);
    } else {
        in.fail("unknown morph fill style type " + std::to_string(type));
    }
    return style;
}

// Mirror of readMorphFill, so a change to the field order in one must be made in the other.
void writeMorphFill(io::Writer& out, const MorphFillStyle& style, bool canonical) {
    out.u8(static_cast<std::uint8_t>(style.type));
    if (style.type == FillStyleType::Solid) {
        writeRgba(out, style.startColor);
        writeRgba(out, style.endColor);
    } else if (isGradient(style.type)) {
        writeMatrix(out, style.startMatrix, canonical);
        writeMatrix(out, style.endMatrix, canonical);
        // The failure does not stop the writing here. encodeTagBody tests the writer at the end
        // and returns an error in place of the bytes, so the count cut to 8 bits below never
        // reaches a file.
        if (style.gradient.empty() || style.gradient.size() > 15)
            out.fail("a morph gradient needs 1 to 15 records");
        out.u8(static_cast<std::uint8_t>(style.gradient.size()));
        for (const auto& record : style.gradient) {
            out.u8(record.startRatio);
            writeRgba(out, record.startColor);
            out.u8(record.endRatio);
            writeRgba(out, record.endColor);
        }
    } else if (isBitmap(style.type)) {
        out.u16(style.bitmapId);
        writeMatrix(out, style.startMatrix, canonical);
        writeMatrix(out, style.endMatrix, canonical);
    } else {
        out.fail("unknown morph fill style type");
    }
}

} // namespace

void decode(io::Reader& in, const TagContext& context, DefineShape& tag) {
    tag.id = in.u16();
    tag.bounds = readRect(in);
    // The kind comes from the tag code because the three shape tags share one body type. The
    // scratch vector is lent by the context so that it can be used again from shape to shape.
    readShape(in, shapeKind(context.code), tag.shape, context.shapeRecords);
}
void encode(io::Writer& out, const TagContext& context, const DefineShape& tag) {
    out.u16(tag.id);
    writeRect(out, tag.bounds, context.canonical);
    writeShape(out, shapeKind(context.code), tag.shape, context.canonical);
}

void decode(io::Reader& in, const TagContext& context, DefineMorphShape& tag) {
    tag.id = in.u16();
    tag.startBounds = readRect(in);
    tag.endBounds = readRect(in);
    // Distance in bytes from just after this field to the end edges. It is used only as a check,
    // since the end edges are read straight after the start edges.
    std::uint32_t offset = in.u32();
    std::size_t stylesStart = in.position();
    std::size_t fillCount = readStyleCount(in, true, tag.fillCountExtended);
    if (!in.fits(fillCount, 9, "morph fill style")) return;
    tag.fills.reserve(fillCount);
    for (std::size_t i = 0; i < fillCount && in.ok(); ++i)
        tag.fills.push_back(readMorphFill(in));
    std::size_t lineCount = readStyleCount(in, true, tag.lineCountExtended);
    // A line style has a fixed size of 12 bytes: two 16-bit widths and two RGBA colours. The count
    // is tested before the resize allocates for it.
    if (!in.fits(lineCount, 12, "morph line style")) return;
    tag.lines.resize(lineCount);
    for (auto& line : tag.lines) {
        line.startWidth = in.u16();
        line.endWidth = in.u16();
        line.startColor = readRgba(in);
        line.endColor = readRgba(in);
    }
    readShape(in, ShapeKind::Morph, tag.startEdges, context.shapeRecords);
    // The in.ok() test keeps an earlier read failure from being treated as a wrong offset.
    if (in.ok() && in.position() - stylesStart != offset)
        in.fail("morph shape end-edges offset does not match the start edges");
    // Both edge lists can use the same scratch vector, because readShape copies the records out
    // before it returns.
    readShape(in, ShapeKind::Morph, tag.endEdges, context.shapeRecords);
}
void encode(io::Writer& out, const TagContext& context, const DefineMorphShape& tag) {
    out.u16(tag.id);
    writeRect(out, tag.startBounds, context.canonical);
    writeRect(out, tag.endBounds, context.canonical);
    // The offset is known only once the styles and start edges are written, so four zero bytes
    // hold its place. The place is kept as an index, which stays valid when the buffer grows.
    std::size_t offsetAt = out.size();
    out.u32(0);
    std::size_t stylesStart = out.size();
    // Canonical output drops the extended form that the file used for a small count; otherwise the
    // form is kept as read.
    writeStyleCount(out, tag.fills.size(), true, tag.fillCountExtended && !context.canonical);
    for (const auto& fill : tag.fills)
        writeMorphFill(out, fill, context.canonical);
    writeStyleCount(out, tag.lines.size(), true, tag.lineCountExtended && !context.canonical);
    for (const auto& line : tag.lines) {
        out.u16(line.startWidth);
        out.u16(line.endWidth);
        writeRgba(out, line.startColor);
        writeRgba(out, line.endColor);
    }
    writeShape(out, ShapeKind::Morph, tag.startEdges, context.canonical);
    // Counted from stylesStart, so the offset field's own four bytes are not included, just as
    // decode measures it.
    auto offset = static_cast<std::uint32_t>(out.size() - stylesStart);
    auto& bytes = out.buffer();
    // Fills in the field lowest byte first: an offset of 300 (0x12C) is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[offsetAt + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    writeShape(out, ShapeKind::Morph, tag.endEdges, context.canonical);
}

} // namespace swf::codec
