// Bit-level reading and writing: field widths, sign extension, fixed point, alignment, and the
// record header forms.

#include "swf/bit_io.h"
#include "swf/reader.h"
#include "swf/record_codec.h"
#include "swf/writer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// `shape` written as a `code` tag and read back (nothing when either fails); `body` gets the
// written bytes.
std::optional<swf::DefineShape> writtenAndRead(swf::TagCode code, const swf::DefineShape& shape,
                                               Bytes* body = nullptr) {
    swf::Tag tag{static_cast<std::uint16_t>(code), swf::HeaderForm::Auto, 0, shape};
    auto written = swf::encodeTagBody(tag, 7);
    if (!written.ok()) {
        // ASSERT macros return without a value, so they cannot be used in a function that returns
        // an optional. The failure is recorded here and the empty result lets the caller stop.
        ADD_FAILURE() << written.error().describe();
        return std::nullopt;
    }
    auto read = swf::decodeTagBody(tag.code, *written, 7);
    if (!read.ok()) {
        ADD_FAILURE() << read.error().describe();
        return std::nullopt;
    }
    // This pointer refers to data inside `read`, which dies with the function. The shape is
    // therefore returned as a copy.
    const auto* decoded = swf::bodyAs<swf::DefineShape>(*read);
    if (!decoded) {
        ADD_FAILURE() << "read back as another tag";
        return std::nullopt;
    }
    if (body) *body = *written;
    return *decoded;
}

TEST(SwfBitFields, StageRectangleOfFifteenBitFields) {
    // The first 5 bits of 0x78 are 01111, a field width of 15. Four such fields make 5 + 60 = 65
    // bits, so the rectangle fills 9 bytes with 7 bits over. The last byte, 0xAB, is a marker that
    // shows where reading stopped.
    const Bytes stage{0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0xAB};
    swf::io::Reader in(stage);
    auto rect = swf::codec::readRect(in);
    EXPECT_EQ(rect.bits, 15);
    EXPECT_EQ(rect, (swf::Rect{0, 11000, 0, 8000}));
    EXPECT_EQ(in.u8(), 0xAB) << "the 7 padding bits are skipped";

    Bytes out;
    swf::io::Writer writer(out);
    // This rectangle is given no width, so the writer has to work it out: 11000 needs 14 bits and
    // a sign bit, which gives 15 again. The marker byte is left out of the comparison.
    swf::codec::writeRect(writer, swf::Rect{0, 11000, 0, 8000}, true);
    EXPECT_EQ(out, Bytes(stage.begin(), stage.end() - 1));
}

TEST(SwfBitFields, SignedFieldsExtendTheirFirstBit) {
    struct Case {
        Bytes bytes;
        unsigned width;
        std::int32_t value;
    };
    // Each field starts at the top bit of the first byte. In the first case the 7 bits are
    // 0100011, which is 35; without the leading 0 the same digits would read as a negative number.
    const Case cases[] = {
        {{0b0100'0110}, 7, 35}, // positive values need a leading 0
        {{0b1000'0000}, 3, -4}, // smallest 3-bit value
        {{0b1111'1111}, 8, -1},
        {{0b0111'1111, 0xFF}, 16, 32767}, // crosses a byte
        {{0xFF, 0xFF, 0xFF, 0xFF}, 32, -1},
        {{0x80, 0, 0, 0}, 32, INT32_MIN},
    };
    for (const auto& c : cases) {
        swf::io::Reader in(c.bytes);
        EXPECT_EQ(in.sb(c.width), c.value) << c.width << " bits";
        Bytes out;
        swf::io::Writer writer(out);
        writer.sb(c.width, c.value);
        // A field of 7 or 3 bits ends inside a byte, so the last byte is completed before the
        // buffer is read again.
        writer.align();
        swf::io::Reader back(out);
        EXPECT_EQ(back.sb(c.width), c.value);
        // The width may be larger than the value needs, as with -1 in 8 or 32 bits, so signedBits
        // gives a lower bound and not the width that was used.
        EXPECT_LE(swf::io::signedBits(c.value), c.width);
    }
    // 35 is 100011, six bits and a sign. Three bits reach down to -4 exactly, so -5 is the first
    // negative value to need a fourth.
    EXPECT_EQ(swf::io::signedBits(35), 7u);
    EXPECT_EQ(swf::io::signedBits(-4), 3u);
    EXPECT_EQ(swf::io::signedBits(-5), 4u);
}

TEST(SwfBitFields, ByteReadsSkipTheRestOfAPartlyReadByte) {
    const Bytes data{0b1010'0000, 0x34, 0x12};
    swf::io::Reader in(data);
    // Takes the top three bits, 101. The other five bits of that byte are dropped by the next
    // read, which starts at 0x34 and takes the low byte first.
    EXPECT_EQ(in.ub(3), 0b101u);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_TRUE(in.atEnd());
    // Being at the end is not an error in itself. The read that goes beyond it returns 0 and marks
    // the reader as failed, so callers can check ok() after a run of reads.
    EXPECT_EQ(in.ub(1), 0u);
    EXPECT_FALSE(in.ok()) << "reading past the end fails";
}

TEST(SwfBitFields, MatrixScaleAndSkewAreSixteenDotSixteen) {
    swf::Matrix rotation;
    // Scale and skew are stored as integers in units of 1/65536: 46341 / 65536 is about 0.7071.
    // Translation has no fraction and stays in whole units.
    rotation.scaleX = rotation.scaleY = 46341; // cos 45 degrees
    rotation.rotateSkew0 = 46341;              // sin
    rotation.rotateSkew1 = -46341;
    rotation.translateX = -200;
    rotation.translateY = 35;
    Bytes out;
    swf::io::Writer writer(out);
    swf::codec::writeMatrix(writer, rotation, true);
    swf::io::Reader in(out);
    auto back = swf::codec::readMatrix(in);
    EXPECT_EQ(back, rotation);
    EXPECT_NEAR(back.a(), 0.7071, 1e-4);
    EXPECT_NEAR(back.c(), -0.7071, 1e-4);
    // Scale and skew take 1+5+34 bits each and translation takes 5+18, since -200 needs 9 bits.
    // That is 103 bits in 13 bytes, and the one padding bit must not count as unread data.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.scaleBits, 17) << "46341 needs 16 bits and a sign";

    // Identity: no scale, no rotate, zero translate bits: a single zero byte.
    out.clear();
    // The same writer goes on after the buffer is cleared, which works only because the previous
    // matrix ended on a whole byte. Two flag bits and a 5-bit zero width make 7 bits, padded to
    // one byte.
    swf::codec::writeMatrix(writer, swf::Matrix{}, true);
    EXPECT_EQ(out, Bytes{0x00});
}

TEST(SwfBitFields, ColorTransformFlagsComeAddFirst) {
    // HasAdd=1 HasMult=0 Nbits=9: add terms 175, 65, -15 (the layout of a PlaceObject fixture).
    swf::ColorTransform add;
    add.redAdd = 175, add.greenAdd = 65, add.blueAdd = -15;
    Bytes out;
    swf::io::Writer writer(out);
    swf::codec::writeColorTransform(writer, add, false, true);
    EXPECT_EQ(out[0] >> 6, 0b10) << "add flag first, then mult flag";
    // The 4-bit width follows the two flags, so the first byte begins 10 1001. The width is 9
    // because 175 needs 8 bits and a sign; 65 and -15 are written in the same width.
    EXPECT_EQ((out[0] >> 2) & 0xF, 9);
    swf::io::Reader in(out);
    auto back = swf::codec::readColorTransform(in, false);
    // The test sets the terms but no flag on `add`. The writer finds out from the values that add
    // terms are needed and multipliers are not.
    EXPECT_TRUE(back.hasAdd);
    EXPECT_FALSE(back.hasMult);
    EXPECT_EQ(back, add);
    // Multipliers count in units of 1/256. A default of 0 would turn every colour channel without
    // a multiplier black.
    EXPECT_EQ(back.redMult, 256) << "missing multipliers are 1.0";
}

TEST(SwfBitFields, ShortAndLongTagHeaders) {
    struct Case {
        Bytes record;
        std::uint16_t code;
        swf::HeaderForm form;
    };
    // The header is a little-endian word holding code * 64 + length. 0x0243 is 579 = 9 * 64 + 3.
    // In 0x007F the length part is 63, which means that the real length follows in 32 bits, here
    // 0.
    const Case cases[] = {
        {{0x40, 0x00}, 1, swf::HeaderForm::Short},                        // ShowFrame
        {{0x7F, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, swf::HeaderForm::Long}, // long for an empty body
        {{0x43, 0x02, 0xFF, 0xFF, 0xFF}, 9, swf::HeaderForm::Short},      // word 0x0243, not bytes
    };
    for (const auto& c : cases) {
        auto tag = swf::readTag(c.record, 7);
        ASSERT_TRUE(tag.ok()) << tag.error().describe();
        EXPECT_EQ(tag->code, c.code);
        EXPECT_EQ(tag->header, c.form);
        Bytes out;
        ASSERT_TRUE(swf::writeTag(*tag, 7, out).ok());
        EXPECT_EQ(out, c.record) << "the header form is kept";
    }

    // 63 body bytes need the long form; 62 fit the short one.
    for (std::size_t length : {62u, 63u}) {
        swf::Tag tag;
        tag.code = static_cast<std::uint16_t>(swf::TagCode::DoAction);
        tag.body = swf::DoAction{Bytes(length, 0x07)};
        Bytes out;
        ASSERT_TRUE(swf::writeTag(tag, 7, out).ok());
        EXPECT_EQ(out.size(), length + (length < 63 ? 2 : 6));
    }

    // Bitmap tags take the long form however short, unless read otherwise.
    swf::Tag bitmap;
    bitmap.code = static_cast<std::uint16_t>(swf::TagCode::DefineBitsJPEG2);
    bitmap.body = swf::DefineBits{1, {0xFF, 0xD8, 0xFF, 0xD9}};
    Bytes out;
    ASSERT_TRUE(swf::writeTag(bitmap, 7, out).ok());
    // The long header takes 6 bytes, and the body takes 2 for the character id and 4 for the image
    // data. A short header would have been enough by length alone.
    EXPECT_EQ(out.size(), 6u + 6u);
}

// The one-rectangle movie of the format reference, byte for byte.
const Bytes workedExample{
    0x46, 0x57, 0x53, 0x03, 0x4F, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0,
    0x00, 0x00, 0x0C, 0x01, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0xBF, 0x00, 0x23, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x70, 0xFB, 0x49, 0x97, 0x0D, 0x0C, 0x7D, 0x50, 0x00, 0x01, 0x14, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x25, 0xC9, 0x92, 0x0D, 0x21, 0xED, 0x48, 0x87, 0x65, 0x30, 0x3B, 0x6D, 0xE1, 0xD8,
    0xB4, 0x00, 0x00, 0x86, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};

TEST(SwfBitFields, WorkedExampleMovieDecodesAndWritesBack) {
    auto movie = swf::readMovie(workedExample);
    ASSERT_TRUE(movie.ok()) << movie.error().describe();
    EXPECT_EQ(movie->header.version, 3);
    EXPECT_EQ(movie->header.fileLength, 79u);
    EXPECT_EQ(movie->header.frameSize, (swf::Rect{0, 11000, 0, 8000}));
    // The rate is stored in 8.8 fixed point with the fraction byte first: 0x00, 0x0C is 12.0.
    EXPECT_EQ(movie->header.framesPerSecond(), 12.0);
    ASSERT_EQ(movie->tags.size(), 5u);

    auto* shape = movie->tags[1].as<swf::DefineShape>();
    ASSERT_TRUE(shape);
    EXPECT_EQ(movie->tags[1].header, swf::HeaderForm::Long);
    // The bounds include half the 20-unit line around the path. The path spans x from 4900 - 2880
    // = 2020 to 4900 and y from 1680 to 4000, and widening it by 10 gives these four values.
    EXPECT_EQ(shape->bounds, (swf::Rect{2010, 4910, 1670, 4010}));
    ASSERT_EQ(shape->shape.styles.lines.size(), 1u);
    EXPECT_EQ(shape->shape.styles.lines[0].width, 20);
    const auto& records = shape->shape.records;
    // One style change and four edges: the end record in the data is not kept as a list entry.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].flags, swf::MoveTo | swf::LineStyleChange);
    EXPECT_EQ(records[0].x, 4900);
    EXPECT_EQ(records[0].y, 1680);
    EXPECT_EQ(records[0].lineStyle, 1);
    // Edge values are distances from the current point, not positions. The two vertical values
    // cancel, as do the two horizontal ones, so the outline closes where it began.
    const std::pair<swf::EdgeForm, std::int32_t> edges[] = {{swf::EdgeForm::Vertical, 2320},
                                                            {swf::EdgeForm::Horizontal, -2880},
                                                            {swf::EdgeForm::Vertical, -2320},
                                                            {swf::EdgeForm::Horizontal, 2880}};
    for (int i = 0; i < 4; ++i) {
        const auto& edge = records[i + 1];
        EXPECT_EQ(edge.edgeForm(), edges[i].first);
        // A vertical or horizontal edge stores a single distance, so the form decides which
        // coordinate to compare.
        EXPECT_EQ(edge.edgeForm() == swf::EdgeForm::Vertical ? edge.y : edge.x, edges[i].second);
    }

    auto* place = movie->tags[2].as<swf::PlaceObject2>();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->depth, 1);
    EXPECT_EQ(place->characterId, 1);
    EXPECT_EQ(place->matrix, swf::Matrix{});

    auto written = swf::writeMovie(*movie);
    ASSERT_TRUE(written.ok()) << written.error().describe();
    EXPECT_EQ(*written, workedExample);
    auto canonical = swf::writeMovie(*movie, {.canonical = true});
    ASSERT_TRUE(canonical.ok());
    // The shape body is 35 bytes, below the limit of 62. In canonical form the header shrinks from
    // 6 bytes to 2, while the default options keep the long form that was read.
    EXPECT_EQ(canonical->size(), workedExample.size() - 4) << "the shape gets a short header";
}

TEST(SwfBitFields, ExtendedStyleCountsDependOnTheShapeGeneration) {
    // DefineShape2 may write a count below 255 in the extended form; it must come back that way.
    const Bytes shape2{0x01, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00,
                       0x10, 0x20, 0x30, 0x00, 0x10, 0x00};
    // After the id and an empty one-byte rectangle, 0xFF announces a 16-bit count, here 1. Tag 22
    // is DefineShape2.
    auto decoded = swf::decodeTagBody(22, shape2, 7);
    ASSERT_TRUE(decoded.ok()) << decoded.error().describe();
    ASSERT_NE(swf::bodyAs<swf::DefineShape>(*decoded), nullptr);
    auto& shape = *swf::bodyAs<swf::DefineShape>(*decoded);
    ASSERT_EQ(shape.shape.styles.fills.size(), 1u);
    // The value 1 does not tell how the count was stored, so the form is kept beside it. Without
    // this the encoder would write one count byte and the body would be 2 bytes shorter.
    EXPECT_TRUE(shape.shape.styles.fillCountExtended);
    swf::Tag tag{22, swf::HeaderForm::Short, 0, *decoded};
    auto body = swf::encodeTagBody(tag, 7);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(*body, shape2);

    // In DefineShape a fill count of 0xFF is just 255 styles.
    Bytes shape1{0x01, 0x00, 0x00, 0xFF};
    for (int i = 0; i < 255; ++i)
        shape1.insert(shape1.end(), {0x00, 0x11, 0x22, 0x33});
    // Closes the arrays with no line styles, gives fill indices 8 bits and line indices none, and
    // ends the shape. Index 255 just fits in 8 bits.
    shape1.insert(shape1.end(), {0x00, 0x80, 0x00});
    // If 0xFF were taken as the extended mark here, the next bytes 0x00, 0x11 would be read as a
    // count of 4352 and the data would run out.
    auto many = swf::decodeTagBody(2, shape1, 7);
    ASSERT_TRUE(many.ok()) << many.error().describe();
    ASSERT_NE(swf::bodyAs<swf::DefineShape>(*many), nullptr);
    EXPECT_EQ(swf::bodyAs<swf::DefineShape>(*many)->shape.styles.fills.size(), 255u);
}

TEST(SwfBitFields, EveryStyleChangeFlagRoundTrips) {
    swf::DefineShape shape;
    shape.id = 1;
    shape.shape.styles.fills = {swf::FillStyle{}, swf::FillStyle{}};
    shape.shape.styles.lines = {swf::LineStyle{20, {}}};
    swf::ShapeRecord change;
    change.flags = swf::MoveTo | swf::FillStyle0Change | swf::FillStyle1Change |
                   swf::LineStyleChange | swf::NewStyles;
    change.x = -5;
    // 70000 needs 17 bits and a sign. A move carries its own 5-bit width and may exceed the 17
    // bits that limit an edge.
    change.y = 70000;
    change.fillStyle0 = 2;
    change.fillStyle1 = 1;
    change.lineStyle = 1;
    swf::ShapeStyles next;
    // Three fills and no lines. The later records can select fill 3, which the first array lacks,
    // and their line index has a width of zero.
    next.fills.resize(3);
    shape.shape.newStyles.push_back(next);
    shape.shape.records = {
        swf::ShapeRecord::moveTo(1, 1), change,
        swf::ShapeRecord::line(0, 10),  swf::ShapeRecord::line(10, 0),
        swf::ShapeRecord::line(-3, 4),  swf::ShapeRecord::curve(1, -1, 65535, -65536)};
    // Each of these flags is also written alone, so a codec that reads or writes an index
    // belonging to a flag that is not set loses its place. The line change leaves its index at the
    // default because the new line array is empty.
    for (std::uint8_t flag : {swf::FillStyle0Change, swf::FillStyle1Change, swf::LineStyleChange}) {
        swf::ShapeRecord only;
        only.flags = flag;
        if (flag == swf::FillStyle0Change) only.fillStyle0 = 3;
        if (flag == swf::FillStyle1Change) only.fillStyle1 = 3;
        shape.shape.records.push_back(only);
    }
    // Style arrays in the middle of a shape are not part of the first DefineShape, so a later
    // generation is needed here.
    auto decoded = writtenAndRead(swf::TagCode::DefineShape3, shape);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, shape);
    EXPECT_EQ(decoded->shape.newStyles[0].fillBits, 2)
        << "index widths follow the new style arrays";
}

TEST(SwfBitFields, EdgesOfEveryWidthAndFormComeBack) {
    // Each edge form at each field width from 2 to 17 bits, at both ends of its range; short
    // edges are decoded from one window of bits, long curves and the last bytes field by field.
    swf::DefineShape shape;
    shape.id = 1;
    shape.shape.records = {swf::ShapeRecord::moveTo(-7, 9)};
    for (int width = 2; width <= 17; ++width) {
        // At width 2 the range is -2 to 1, and at width 17 it is -65536 to 65535. As -v - 1 turns
        // one end into the other, the general line below holds both extremes at once. No v is 0,
        // so the straight forms stay distinct.
        const std::int32_t high = (1 << (width - 1)) - 1, low = -(1 << (width - 1));
        for (std::int32_t v : {high, low}) {
            shape.shape.records.push_back(swf::ShapeRecord::line(v, -v - 1));
            shape.shape.records.push_back(swf::ShapeRecord::line(0, v));
            shape.shape.records.push_back(swf::ShapeRecord::line(v, 0));
            shape.shape.records.push_back(swf::ShapeRecord::curve(v, 1, -1, v));
        }
    }
    Bytes body, rewritten;
    auto decoded = writtenAndRead(swf::TagCode::DefineShape, shape, &body);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->shape.records.size(), shape.shape.records.size());
    for (std::size_t i = 0; i < shape.shape.records.size(); ++i) {
        const auto& record = decoded->shape.records[i];
        EXPECT_EQ(record, shape.shape.records[i]) << "record " << i;
        // A style change has no edge width to compare.
        if (record.type == swf::ShapeRecordType::StyleChange) continue;
        using swf::io::signedBits;
        // An edge stores its width minus 2 in four bits, so 2 is the smallest possible width even
        // for values that would fit in fewer bits. Coordinates an edge does not use are zero and
        // cannot raise the maximum.
        const unsigned width = std::max({2u, signedBits(record.x), signedBits(record.y),
                                         signedBits(record.anchorX), signedBits(record.anchorY)});
        EXPECT_EQ(record.numBits + 2u, width) << "record " << i;
    }
    // The decoded shape also carries the widths that were read, unlike the one built by hand.
    // Writing it must give the same bytes, which shows that the first write already chose the
    // smallest widths.
    ASSERT_TRUE(writtenAndRead(swf::TagCode::DefineShape, *decoded, &rewritten));
    EXPECT_EQ(rewritten, body);
}

} // namespace
