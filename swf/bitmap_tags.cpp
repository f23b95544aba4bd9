// Bitmap tags: JPEG data and zlib streams are kept compressed (bitmap.h inflates them).

#include "swf/tag_codec.h"

#include <algorithm>

namespace swf::codec {
namespace {

// JPEG data up to version 7: SOI first (after the bogus EOI+SOI some writers put in front), and
// an EOI somewhere after it. Anything else (other image types came later) is not a bitmap here.
bool looksLikeJpeg(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t bogusPrefix[] = {0xFF, 0xD9, 0xFF, 0xD8};
    // The prefix is dropped as a unit; what is left must begin with an SOI of its own.
    if (data.size() >= 4 && std::equal(data.begin(), data.begin() + 4, bogusPrefix))
        data = data.subspan(4);
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    // Starts behind the SOI, and i + 1 keeps the pair inside the data. Bytes after the EOI are
    // allowed.
    for (std::size_t i = 2; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9) return true;
    return false;
}

void readJpeg(io::Reader& in, std::size_t length, Bytes& jpeg) {
    jpeg = in.shared(length);
    // Looked at only when the read succeeded, so that a tag cut short is not reported as a wrong
    // image type.
    if (in.ok() && !looksLikeJpeg(jpeg)) in.fail("bitmap data is not a JPEG image");
}

} // namespace

void decode(io::Reader& in, const TagContext&, DefineBits& tag) {
    tag.id = in.u16();
    readJpeg(in, in.remaining(), tag.jpeg);
}
void encode(io::Writer& out, const TagContext&, const DefineBits& tag) {
    out.u16(tag.id);
    out.bytes(tag.jpeg);
}

void decode(io::Reader& in, const TagContext&, JPEGTables& tag) {
    // Taken as it is, even when empty, without the check that readJpeg makes.
    tag.data = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const JPEGTables& tag) {
    out.bytes(tag.data);
}

void decode(io::Reader& in, const TagContext&, DefineBitsJPEG3& tag) {
    tag.id = in.u16();
    std::uint32_t alphaOffset = in.u32();
    // The field is the length of the JPEG data that follows it. With 120 bytes left, 100 means 100
    // of JPEG and 20 of alpha, while 121 fails before either is read.
    if (alphaOffset > in.remaining()) {
        in.fail("JPEG data size exceeds the tag");
        return;
    }
    readJpeg(in, alphaOffset, tag.jpeg);
    tag.alpha = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const DefineBitsJPEG3& tag) {
    out.u16(tag.id);
    // Taken from the data itself, so decode finds the start of the alpha even after tag.jpeg was
    // replaced.
    out.u32(static_cast<std::uint32_t>(tag.jpeg.size()));
    out.bytes(tag.jpeg);
    out.bytes(tag.alpha);
}

void decode(io::Reader& in, const TagContext& context, DefineBitsLossless& tag) {
    tag.id = in.u16();
    std::uint8_t format = in.u8();
    // One struct serves both lossless tags, and the tag code tells them apart. Format 4 passes
    // only without alpha, in line with decodeLossless.
    bool withAlpha = context.code == static_cast<std::uint16_t>(TagCode::DefineBitsLossless2);
    if (format != 3 && format != 5 && (format != 4 || withAlpha))
        in.fail("unknown lossless bitmap format " + std::to_string(format));
    tag.format = static_cast<LosslessFormat>(format);
    tag.width = in.u16();
    tag.height = in.u16();
    // Present for palette images only. encode makes the same test; if the two differed, the zlib
    // data would start one byte off.
    if (tag.format == LosslessFormat::ColorMapped8) tag.colorTableSizeMinusOne = in.u8();
    tag.zlibData = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const DefineBitsLossless& tag) {
    out.u16(tag.id);
    out.u8(static_cast<std::uint8_t>(tag.format));
    out.u16(tag.width);
    out.u16(tag.height);
    if (tag.format == LosslessFormat::ColorMapped8) out.u8(tag.colorTableSizeMinusOne);
    out.bytes(tag.zlibData);
}

} // namespace swf::codec
