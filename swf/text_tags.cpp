// DefineText (1 and 2) and DefineEditText.

#include "swf/record_codec.h"
#include "swf/tag_codec.h"

#include <algorithm>

namespace swf::codec {
namespace {

// The flag byte that opens a text record. The low four bits tell which optional fields follow and
// the top bit marks the byte as a record, so it is set even when no field is present: font and
// color alone give 0x80 | 0x08 | 0x04 = 0x8C.
enum TextStyleFlag : std::uint8_t {
    TextHasXOffset = 0x01,
    TextHasYOffset = 0x02,
    TextHasColor = 0x04,
    TextHasFont = 0x08,
    TextRecordType = 0x80,
};

bool isText2(const TagContext& context) {
    return context.code == static_cast<std::uint16_t>(TagCode::DefineText2);
}

} // namespace

void decode(io::Reader& in, const TagContext& context, DefineText& tag) {
    tag.id = in.u16();
    tag.bounds = readRect(in);
    tag.matrix = readMatrix(in);
    tag.glyphBits = in.u8();
    tag.advanceBits = in.u8();
    // The widths are whole bytes in the file, so they can claim up to 255 bits; they are bounded
    // here, before a glyph is read with them.
    if (tag.glyphBits > 32 || tag.advanceBits > 32) {
        in.fail("glyph or advance bits wider than 32");
        return;
    }
    // A zero flag byte ends the list; a failed reader ends it too, so truncated input cannot keep
    // the loop going.
    while (in.ok()) {
        std::uint8_t flags = in.u8();
        if (flags == 0) break;
        // The top bit must be set and the next three clear: 0x8C passes, while 0x0C and 0x9C are
        // refused.
        if ((flags & 0xF0) != TextRecordType) {
            in.fail("text record with an unknown type");
            return;
        }
        TextRecord record;
        if (flags & TextHasFont) record.fontId = in.u16();
        if (flags & TextHasColor) record.color = isText2(context) ? readRgba(in) : readRgb(in);
        if (flags & TextHasXOffset) record.xOffset = in.s16();
        if (flags & TextHasYOffset) record.yOffset = in.s16();
        // The height belongs to the font but is stored after color and offsets, so the font flag
        // is tested twice.
        if (flags & TextHasFont) record.height = in.u16();
        std::uint8_t count = in.u8();
        // Glyph entries are packed bits, so the size is rounded up to whole bytes: 3 glyphs of 5 +
        // 6 bits are 33 bits, or (33 + 7) / 8 = 5 bytes. It is checked before the glyph list is
        // sized.
        if (!in.fits((count * (tag.glyphBits + tag.advanceBits) + 7) / 8, 1, "glyph entry")) return;
        record.glyphs.resize(count);
        for (auto& glyph : record.glyphs) {
            glyph.index = in.ub(tag.glyphBits);
            glyph.advance = in.sb(tag.advanceBits);
        }
        // Drops the padding after the last glyph, since the next flag byte starts on a byte
        // boundary.
        in.align();
        tag.records.push_back(std::move(record));
    }
}

// One pair of widths at the head of the tag serves all records, so a first pass finds the widest
// index and advance before anything is written.
void encode(io::Writer& out, const TagContext& context, const DefineText& tag) {
    unsigned glyphBits = 0, advanceBits = 0;
    for (const auto& record : tag.records)
        for (const auto& glyph : record.glyphs) {
            glyphBits = std::max(glyphBits, io::unsignedBits(glyph.index));
            advanceBits = std::max(advanceBits, io::signedBits(glyph.advance));
        }
    // The recorded widths act as a floor: 9 glyph bits stay 9 when the indices need only 5, and
    // grow to 12 when an index needs 12.
    if (!context.canonical) {
        glyphBits = std::max<unsigned>(glyphBits, tag.glyphBits);
        advanceBits = std::max<unsigned>(advanceBits, tag.advanceBits);
    }
    out.u16(tag.id);
    writeRect(out, tag.bounds, context.canonical);
    writeMatrix(out, tag.matrix, context.canonical);
    out.u8(static_cast<std::uint8_t>(glyphBits));
    out.u8(static_cast<std::uint8_t>(advanceBits));
    for (const auto& record : tag.records) {
        // The flags come from which optionals hold a value, so an offset of 0 that is present is
        // still written.
        std::uint8_t flags =
            TextRecordType | (record.fontId ? TextHasFont : 0) | (record.color ? TextHasColor : 0) |
            (record.xOffset ? TextHasXOffset : 0) | (record.yOffset ? TextHasYOffset : 0);
        out.u8(flags);
        if (record.fontId) out.u16(*record.fontId);
        if (record.color)
            isText2(context) ? writeRgba(out, *record.color) : writeRgb(out, *record.color);
        if (record.xOffset) out.s16(*record.xOffset);
        if (record.yOffset) out.s16(*record.yOffset);
        if (record.fontId) out.u16(record.height);
        // Only the low byte of the size is written next, 256 becoming 0, so the failure has to be
        // recorded here.
        if (record.glyphs.size() > 0xFF) out.fail("more than 255 glyphs in a text record");
        out.u8(static_cast<std::uint8_t>(record.glyphs.size()));
        for (const auto& glyph : record.glyphs) {
            out.ub(glyphBits, glyph.index);
            out.sb(advanceBits, glyph.advance);
        }
        out.align();
    }
    out.u8(0);
}

void decode(io::Reader& in, const TagContext&, DefineEditText& tag) {
    tag.id = in.u16();
    tag.bounds = readRect(in);
    // The first byte is the high half: 0x12 then 0x34 gives 0x1234. The flags must be complete
    // before the fields below, whose presence they decide.
    tag.flags = static_cast<std::uint16_t>(in.u8() << 8);
    tag.flags |= in.u8();
    if (tag.has(EditHasFont)) tag.fontId = in.u16();
    if (tag.has(EditHasFontClass)) tag.fontClass = in.string();
    // One height serves both ways of naming a font, and is read once even if both flags are set.
    if (tag.has(EditHasFont) || tag.has(EditHasFontClass)) tag.fontHeight = in.u16();
    if (tag.has(EditHasTextColor)) tag.textColor = readRgba(in);
    if (tag.has(EditHasMaxLength)) tag.maxLength = in.u16();
    if (tag.has(EditHasLayout)) {
        EditTextLayout layout;
        std::uint8_t align = in.u8();
        if (align > 3) in.fail("unknown text alignment " + std::to_string(align));
        layout.align = static_cast<TextAlign>(align);
        layout.leftMargin = in.u16();
        layout.rightMargin = in.u16();
        layout.indent = in.u16();
        layout.leading = in.s16();
        tag.layout = layout;
    }
    // No flag governs the variable name: it is read even when empty.
    tag.variableName = in.string();
    if (tag.has(EditHasText)) tag.initialText = in.string();
}

void encode(io::Writer& out, const TagContext& context, const DefineEditText& tag) {
    // These bits are rebuilt from the optionals, so code that sets or clears a field need not
    // touch the flags. A stale bit would make the decoder read a field that was not written. The
    // other bits pass through unchanged.
    std::uint16_t derived = EditHasText | EditHasTextColor | EditHasMaxLength | EditHasFont |
                            EditHasFontClass | EditHasLayout;
    std::uint16_t flags = tag.flags & ~derived;
    if (tag.initialText) flags |= EditHasText;
    if (tag.textColor) flags |= EditHasTextColor;
    if (tag.maxLength) flags |= EditHasMaxLength;
    if (tag.fontId) flags |= EditHasFont;
    if (tag.fontClass) flags |= EditHasFontClass;
    if (tag.layout) flags |= EditHasLayout;
    out.u16(tag.id);
    writeRect(out, tag.bounds, context.canonical);
    out.u8(static_cast<std::uint8_t>(flags >> 8));
    out.u8(static_cast<std::uint8_t>(flags));
    if (tag.fontId) out.u16(*tag.fontId);
    if (tag.fontClass) out.string(*tag.fontClass);
    if (tag.fontId || tag.fontClass) out.u16(tag.fontHeight);
    if (tag.textColor) writeRgba(out, *tag.textColor);
    if (tag.maxLength) out.u16(*tag.maxLength);
    if (tag.layout) {
        out.u8(static_cast<std::uint8_t>(tag.layout->align));
        out.u16(tag.layout->leftMargin);
        out.u16(tag.layout->rightMargin);
        out.u16(tag.layout->indent);
        out.s16(tag.layout->leading);
    }
    out.string(tag.variableName);
    if (tag.initialText) out.string(*tag.initialText);
}

} // namespace swf::codec
