// DefineFont, DefineFontInfo (1 and 2) and DefineFont2.

#include "swf/record_codec.h"
#include "swf/tag_codec.h"

namespace swf::codec {
namespace {

// Glyph shapes laid end to end, each starting where the offset table says; a gap or an overlap
// makes the tag undecodable, since it could not be written back the same.
void readGlyphs(io::Reader& in, const TagContext& context, std::size_t tableStart,
                const std::vector<std::uint32_t>& offsets, std::vector<Shape>& glyphs) {
    // Sized up front so that readShape can fill the glyphs in place. After a failure the remaining
    // entries stay as empty shapes.
    glyphs.resize(offsets.size());
    for (std::size_t i = 0; i < offsets.size() && in.ok(); ++i) {
        // Offsets count from the start of the table. With a table of 6 bytes the first glyph must
        // start at 6, and if it takes 10 bytes the second must start at 16.
        if (in.position() - tableStart != offsets[i]) {
            in.fail("glyph " + std::to_string(i) + " does not start at its offset");
            return;
        }
        readShape(in, ShapeKind::Glyph, glyphs[i], context.shapeRecords);
    }
}

// The encoded glyphs and their offsets, counted from `tableSize` (the offset table itself).
std::vector<std::uint8_t> encodeGlyphs(const std::vector<Shape>& glyphs, bool canonical,
                                       std::vector<std::size_t>& offsets, std::string& error) {
    std::vector<std::uint8_t> bytes;
    // The glyphs go to a buffer of their own because the offset table stands before them and needs
    // their sizes. This writer's failure is separate from the caller's, so it is handed back
    // through `error`, which the caller must pass on.
    io::Writer out(bytes);
    for (const auto& glyph : glyphs) {
        // Taken before the glyph is written: glyphs of 10 and 12 bytes get the offsets 0 and 10,
        // and the caller adds the table size.
        offsets.push_back(bytes.size());
        writeShape(out, ShapeKind::Glyph, glyph, canonical);
    }
    if (!out.ok()) error = out.error().message;
    return bytes;
}

std::string readFontName(io::Reader& in, bool& terminated) {
    std::string name = in.fixedString(in.u8());
    // One closing zero is removed and remembered, so that the encoder can restore it. The bytes
    // "Ab" and a zero, with length 3, give the name "Ab" and terminated = true.
    terminated = !name.empty() && name.back() == '\0';
    if (terminated) name.pop_back();
    return name;
}

// Canonically names end with a zero byte, as the authoring tools write them.
void writeFontName(io::Writer& out, const std::string& name, bool terminated, bool canonical) {
    bool withZero = terminated || canonical;
    // The length byte counts the closing zero as well, so a name with one can have at most 254
    // bytes of its own.
    if (name.size() + (withZero ? 1 : 0) > 0xFF) out.fail("font name longer than 255 bytes");
    out.u8(static_cast<std::uint8_t>(name.size() + (withZero ? 1 : 0)));
    out.bytes(name);
    if (withZero) out.u8(0);
}

void writeCode(io::Writer& out, bool wide, std::uint16_t code) {
    if (wide) {
        out.u16(code);
        return;
    }
    // The cast would otherwise turn 0x0141 into 0x41, a different character.
    if (code > 0xFF) out.fail("character code above 255 without wide codes");
    out.u8(static_cast<std::uint8_t>(code));
}

} // namespace

void decode(io::Reader& in, const TagContext& context, DefineFont& tag) {
    tag.id = in.u16();
    // A font without glyphs ends after its id; the encoder leaves out the table in the same case.
    if (in.atEnd()) return;
    std::size_t tableStart = in.position();
    std::uint16_t first = in.u16();
    if (first % 2 != 0 || first == 0) {
        in.fail("font offset table has an odd or zero first offset");
        return;
    }
    // No glyph count is stored. The first glyph follows the table directly, so the first offset is
    // also the table's size at 2 bytes per entry: 6 means 3 glyphs. The check above ensures a
    // count of at least 1.
    std::size_t count = first / 2;
    // One entry less than the count, since the first offset has already been read.
    if (!in.fits(count - 1, 2, "glyph offset")) return;
    std::vector<std::uint32_t> offsets{first};
    offsets.reserve(count);
    for (std::size_t i = 1; i < count; ++i)
        offsets.push_back(in.u16());
    readGlyphs(in, context, tableStart, offsets, tag.glyphs);
}
void encode(io::Writer& out, const TagContext& context, const DefineFont& tag) {
    out.u16(tag.id);
    if (tag.glyphs.empty()) return;
    std::vector<std::size_t> offsets;
    std::string error;
    auto glyphs = encodeGlyphs(tag.glyphs, context.canonical, offsets, error);
    if (!error.empty()) out.fail(error);
    std::size_t table = tag.glyphs.size() * 2;
    // The sum is the end of the last glyph, so when it fits in 16 bits all the offsets do too.
    if (table + glyphs.size() > 0xFFFF) out.fail("font glyphs exceed 16-bit offsets");
    // Three glyphs have a table of 6 bytes, so relative offsets 0, 10 and 22 are written as 6, 16
    // and 28.
    for (auto offset : offsets)
        out.u16(static_cast<std::uint16_t>(table + offset));
    out.bytes(glyphs);
}

void decode(io::Reader& in, const TagContext& context, DefineFontInfo& tag) {
    tag.fontId = in.u16();
    tag.name = readFontName(in, tag.nameTerminated);
    tag.flags = in.u8();
    if (context.code == static_cast<std::uint16_t>(TagCode::DefineFontInfo2))
        tag.language = in.u8();
    bool wide = (tag.flags & FontInfoWideCodes) != 0;
    // The code table has no count and runs to the end of the tag, so its length gives the number
    // of codes: 8 bytes are 4 wide codes or 8 narrow ones.
    std::size_t left = in.remaining();
    if (wide && left % 2 != 0) {
        in.fail("odd number of bytes in a wide code table");
        return;
    }
    tag.codes.resize(wide ? left / 2 : left);
    for (auto& code : tag.codes)
        code = wide ? in.u16() : in.u8();
}
void encode(io::Writer& out, const TagContext& context, const DefineFontInfo& tag) {
    out.u16(tag.fontId);
    writeFontName(out, tag.name, tag.nameTerminated, context.canonical);
    out.u8(tag.flags);
    if (context.code == static_cast<std::uint16_t>(TagCode::DefineFontInfo2)) out.u8(tag.language);
    for (auto code : tag.codes)
        writeCode(out, (tag.flags & FontInfoWideCodes) != 0, code);
}

void decode(io::Reader& in, const TagContext& context, DefineFont2& tag) {
    tag.id = in.u16();
    tag.flags = in.u8();
    tag.language = in.u8();
    tag.name = readFontName(in, tag.nameTerminated);
    std::uint16_t count = in.u16();
    bool wideOffsets = (tag.flags & FontWideOffsets) != 0;
    bool wideCodes = (tag.flags & FontWideCodes) != 0;
    if (!in.fits(count, wideOffsets ? 4 : 2, "glyph offset")) return;
    // Offsets count from here, after the glyph count, and not from the start of the tag.
    std::size_t tableStart = in.position();
    std::vector<std::uint32_t> offsets(count);
    for (auto& offset : offsets)
        offset = wideOffsets ? in.u32() : in.u16();
    // An empty font may end without the code table offset. This is remembered so that the encoder
    // can leave it out again.
    if (count == 0 && in.atEnd()) {
        tag.codeTableOffsetOmitted = true;
        return;
    }
    std::uint32_t codeTableOffset = wideOffsets ? in.u32() : in.u16();
    readGlyphs(in, context, tableStart, offsets, tag.glyphs);
    // Testing in.ok() first keeps an error from readGlyphs from being reported as a misplaced code
    // table.
    if (in.ok() && in.position() - tableStart != codeTableOffset) {
        in.fail("font code table does not start at its offset");
        return;
    }
    if (!in.fits(count, wideCodes ? 2 : 1, "character code")) return;
    tag.codes.resize(count);
    for (auto& code : tag.codes)
        code = wideCodes ? in.u16() : in.u8();
    if (!(tag.flags & FontHasLayout)) return;
    FontLayout layout;
    layout.ascent = in.u16();
    layout.descent = in.u16();
    layout.leading = in.s16();
    // A glyph needs at least 3 bytes here: 2 for its advance and no less than 1 for its bounds.
    if (!in.fits(count, 3, "glyph advance and bounds")) return;
    layout.advances.resize(count);
    for (auto& advance : layout.advances)
        advance = in.s16();
    layout.bounds.resize(count);
    for (auto& bounds : layout.bounds)
        bounds = readRect(in);
    std::uint16_t kerningCount = in.u16();
    // Two codes and a 2-byte adjustment make 6 bytes with wide codes and 4 without.
    if (!in.fits(kerningCount, wideCodes ? 6 : 4, "kerning record")) return;
    layout.kerning.resize(kerningCount);
    for (auto& kerning : layout.kerning) {
        kerning.code1 = wideCodes ? in.u16() : in.u8();
        kerning.code2 = wideCodes ? in.u16() : in.u8();
        kerning.adjustment = in.s16();
    }
    // Stored at the end, so the early returns above leave tag.layout unset.
    tag.layout = std::move(layout);
}
void encode(io::Writer& out, const TagContext& context, const DefineFont2& tag) {
    std::size_t count = tag.glyphs.size();
    if (tag.codes.size() != count) out.fail("font has a different number of codes and glyphs");
    if (tag.layout && (tag.layout->advances.size() != count || tag.layout->bounds.size() != count))
        out.fail("font layout does not have one advance and bounds per glyph");
    std::vector<std::size_t> offsets;
    std::string error;
    auto glyphs = encodeGlyphs(tag.glyphs, context.canonical, offsets, error);
    if (!error.empty()) out.fail(error);

    // The table has one entry more than there are glyphs, for the code table offset. Three glyphs
    // need 8 bytes with narrow offsets and 16 with wide ones.
    std::size_t narrowTable = (count + 1) * 2;
    // The sum is the code table offset, the largest value in the table, so it decides whether 16
    // bits are enough. Wide offsets that were not needed are kept unless the output is canonical.
    bool wideOffsets = narrowTable + glyphs.size() > 0xFFFF ||
                       ((tag.flags & FontWideOffsets) != 0 && !context.canonical);
    std::size_t table = (count + 1) * (wideOffsets ? 4 : 2);
    bool wideCodes = (tag.flags & FontWideCodes) != 0;
    // These two bits follow from what is written below; the other flags pass through unchanged.
    std::uint8_t flags = tag.flags & ~(FontWideOffsets | FontHasLayout);
    if (wideOffsets) flags |= FontWideOffsets;
    if (tag.layout) flags |= FontHasLayout;

    out.u16(tag.id);
    out.u8(flags);
    out.u8(tag.language);
    writeFontName(out, tag.name, tag.nameTerminated, context.canonical);
    out.count16(count, "glyphs");
    auto offset = [&](std::size_t value) {
        wideOffsets ? out.u32(static_cast<std::uint32_t>(value))
                    : out.u16(static_cast<std::uint16_t>(value));
    };
    for (auto glyphOffset : offsets)
        offset(table + glyphOffset);
    // The offset can be left out just when nothing comes after it, because decode stops there. A
    // layout therefore forces it to be written.
    if (count == 0 && tag.codeTableOffsetOmitted && !tag.layout) return;
    // With a table of 8 bytes and 40 bytes of glyphs, the codes start at 48.
    offset(table + glyphs.size());
    out.bytes(glyphs);
    for (auto code : tag.codes)
        writeCode(out, wideCodes, code);
    if (!tag.layout) return;
    const auto& layout = *tag.layout;
    out.u16(layout.ascent);
    out.u16(layout.descent);
    out.s16(layout.leading);
    for (auto advance : layout.advances)
        out.s16(advance);
    for (const auto& bounds : layout.bounds)
        writeRect(out, bounds, context.canonical);
    out.count16(layout.kerning.size(), "kerning records");
    for (const auto& kerning : layout.kerning) {
        // Kerning codes have the same width as the code table, as the decoder expects.
        writeCode(out, wideCodes, kerning.code1);
        writeCode(out, wideCodes, kerning.code2);
        out.s16(kerning.adjustment);
    }
}

} // namespace swf::codec
