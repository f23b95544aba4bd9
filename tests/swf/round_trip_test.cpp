// Every tag kind of versions 1 to 7 goes out and comes back the same, and its bytes are stable:
// writing what was read gives the bytes that were read.

#include "swf/reader.h"
#include "swf/writer.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using swf::TagCode;

// Code and body are given separately because several codes share a body struct, for example
// DefineShape, DefineShape2 and DefineShape3. Nothing is checked here; a wrong pair shows up only
// when the tag is written.
swf::Tag tagOf(TagCode code, swf::TagBody body) {
    swf::Tag tag;
    tag.code = static_cast<std::uint16_t>(code);
    tag.body = std::move(body);
    return tag;
}

// A closed outline: after the move, the x steps 500, -1000, 250 and 250 add up to 0, and so do the
// y steps 700, 0, -350 and -350. It has no style tables of its own, as glyphs do not store any,
// and uses fill index 1. The fonts use it, and so do the start edges of the morph shape.
swf::Shape glyph() {
    swf::Shape shape;
    auto start = swf::ShapeRecord::moveTo(0, -700);
    // Or-ing keeps whatever flags moveTo has already set; a plain assignment could lose the move.
    start.flags |= swf::FillStyle0Change;
    start.fillStyle0 = 1;
    shape.records = {start, swf::ShapeRecord::line(500, 700), swf::ShapeRecord::line(-1000, 0),
                     swf::ShapeRecord::curve(250, -350, 250, -350)};
    return shape;
}

// One fill of each layout (plain colour, gradient, bitmap) and one line style, so that each form
// of fill record is written. The edges include a horizontal line, a vertical line and a curve, and
// they return to the starting point.
swf::Shape styledShape() {
    swf::Shape shape;
    swf::FillStyle solid;
    // The half-transparent colour survives only in a shape kind that stores alpha, so everyKind()
    // uses this shape unchanged for DefineShape3 and makes it opaque for the older kinds.
    solid.color = {10, 20, 30, 128};
    swf::FillStyle linear;
    linear.type = swf::FillStyleType::LinearGradient;
    // Both scales are exact in 16.16 fixed point (8192 and 16384 parts of 65536), so no rounding
    // comes into the comparison.
    linear.matrix = swf::Matrix::scaling(0.125, 0.25, 100, -100);
    linear.gradient.records = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
    swf::FillStyle bitmap;
    bitmap.type = swf::FillStyleType::ClippedBitmapUnsmoothed;
    bitmap.bitmapId = 9;
    bitmap.matrix = swf::Matrix::scaling(20, 20);
    shape.styles.fills = {solid, linear, bitmap};
    shape.styles.lines = {{40, {1, 2, 3, 255}}};
    auto start = swf::ShapeRecord::moveTo(100, 100);
    start.flags |= swf::FillStyle1Change | swf::LineStyleChange;
    // Style indices count from 1, and 0 means no style: 3 picks the bitmap fill and 1 the only
    // line style.
    start.fillStyle1 = 3;
    start.lineStyle = 1;
    shape.records = {start, swf::ShapeRecord::line(1000, 0), swf::ShapeRecord::line(0, 1000),
                     swf::ShapeRecord::curve(-500, 500, -500, -1500)};
    return shape;
}

std::vector<std::uint8_t> actions(std::initializer_list<std::uint8_t> bytes) {
    return bytes;
}

// Builds the samples shared by the first three tests. Each value must be one its tag can really
// store, since the tests compare with == after reading; anything the tag has no field for would
// come back different. The list is also written as a whole movie, so it must end with ShowFrame
// and End, and a new kind belongs before those two.
std::vector<swf::Tag> everyKind() {
    std::vector<swf::Tag> tags;
    tags.push_back(tagOf(TagCode::SetBackgroundColor, swf::SetBackgroundColor{{1, 2, 3, 255}}));
    tags.push_back(tagOf(TagCode::FrameLabel, swf::FrameLabel{"start", true}));
    tags.push_back(tagOf(TagCode::Protect, swf::Protect{"$1$secret"}));
    tags.push_back(tagOf(TagCode::EnableDebugger, swf::EnableDebugger{0, "pw"}));
    tags.push_back(tagOf(TagCode::EnableDebugger2, swf::EnableDebugger{0, "pw2"}));
    tags.push_back(tagOf(TagCode::ExportAssets, swf::ExportAssets{{{1, "one"}, {2, "two"}}}));
    tags.push_back(tagOf(TagCode::ImportAssets, swf::ImportAssets{"lib.swf", {{7, "seven"}}}));
    tags.push_back(tagOf(TagCode::ScriptLimits, swf::ScriptLimits{1000, 60}));
    tags.push_back(tagOf(TagCode::SetTabIndex, swf::SetTabIndex{3, 4}));
    tags.push_back(tagOf(TagCode::DoAction, swf::DoAction{actions({0x07, 0x00})}));
    tags.push_back(tagOf(TagCode::DoInitAction, swf::DoInitAction{5, actions({0x06, 0x00})}));

    swf::ColorTransform tint;
    // Has an alpha term, so it may be used only where alpha is stored: in PlaceObject2 and the
    // records of DefineButton2.
    tint.redMult = 128, tint.alphaAdd = -20;
    swf::ColorTransform plainTint; // CXFORM: no alpha terms
    plainTint.redAdd = 30;
    // A multiplier of 0 is a real value that removes the blue. It must not be taken for a missing
    // term.
    plainTint.blueMult = 0;
    tags.push_back(tagOf(TagCode::PlaceObject,
                         swf::PlaceObject{1, 2, swf::Matrix::translation(-20, 20), plainTint}));
    // Sets the optional parts together, so a mistake in the order of the fields or in the presence
    // flags shifts everything after it. The ratio 65535 is the largest its 16 bits can hold. The
    // sprite further down places this same object.
    swf::PlaceObject2 place;
    place.depth = 3;
    place.characterId = 4;
    place.matrix = swf::Matrix::scaling(-1, 2);
    place.colorTransform = tint;
    place.ratio = 65535;
    place.name = "clip";
    place.clipDepth = 9;
    swf::ClipActions clip;
    // Must be the union of the events in the two records below. Construct exists only in version
    // 7, which is why these samples are written with that version.
    clip.allEvents = swf::ClipEventLoad | swf::ClipEventKeyPress | swf::ClipEventConstruct;
    // The key code belongs to KeyPress alone: the second record carries 13, and the first has 0
    // because none is stored for it.
    clip.records = {{swf::ClipEventLoad | swf::ClipEventConstruct, 0, actions({0x07, 0x00})},
                    {swf::ClipEventKeyPress, 13, actions({0x06, 0x00})}};
    place.clipActions = clip;
    tags.push_back(tagOf(TagCode::PlaceObject2, place));
    // The other extreme: only a depth and the move flag. The optional parts must come back absent,
    // not as zeros or an identity matrix.
    swf::PlaceObject2 modify;
    modify.depth = 3;
    modify.move = true;
    tags.push_back(tagOf(TagCode::PlaceObject2, modify));
    tags.push_back(tagOf(TagCode::RemoveObject, swf::RemoveObject{4, 3}));
    tags.push_back(tagOf(TagCode::RemoveObject2, swf::RemoveObject2{3}));

    swf::DefineShape shape{10, {0, 2000, -20, 1500}, styledShape()};
    tags.push_back(tagOf(TagCode::DefineShape3, shape));
    // DefineShape and DefineShape2 store colours without alpha and these read back as opaque, so
    // alpha must be 255 before the comparison. This has to follow the DefineShape3 sample, which
    // took its copy with the alpha still in it.
    for (auto& fill : shape.shape.styles.fills)
        fill.color.a = 255;
    for (auto& fill : shape.shape.styles.fills)
        for (auto& stop : fill.gradient.records)
            stop.color.a = 255;
    tags.push_back(tagOf(TagCode::DefineShape, shape));
    // A second set of styles in the middle of the shape. Each entry in newStyles goes with one
    // record that has the NewStyles flag, so this entry and the change record below must be added
    // together.
    shape.shape.newStyles.push_back(shape.shape.styles);
    swf::ShapeRecord change;
    change.flags = swf::NewStyles | swf::FillStyle0Change;
    change.fillStyle0 = 2;
    shape.shape.records.push_back(change);
    // The only diagonal line in the shape; horizontal and vertical lines have a shorter encoding
    // of their own.
    shape.shape.records.push_back(swf::ShapeRecord::line(-7, -7));
    tags.push_back(tagOf(TagCode::DefineShape2, shape));

    swf::DefineMorphShape morph;
    morph.id = 11;
    morph.startBounds = {0, 100, 0, 100};
    morph.endBounds = {0, 200, 0, 200};
    swf::MorphFillStyle morphFill;
    morphFill.startColor = {255, 0, 0, 255};
    // Morph colours store alpha at both ends, so fading to 0 has to survive.
    morphFill.endColor = {0, 0, 255, 0};
    swf::MorphFillStyle morphGradient;
    morphGradient.type = swf::FillStyleType::RadialGradient;
    morphGradient.startMatrix = swf::Matrix::scaling(0.01, 0.01);
    morphGradient.gradient = {{0, {1, 1, 1, 1}, 10, {2, 2, 2, 2}}};
    morph.fills = {morphFill, morphGradient};
    morph.lines = {{20, 40, {0, 0, 0, 255}, {9, 9, 9, 255}}};
    morph.startEdges = glyph();
    // Line, line, curve, in step with the three edges of the start glyph. The end edges have no
    // record of their own for the move or the styles.
    morph.endEdges.records = {swf::ShapeRecord::line(10, 10), swf::ShapeRecord::line(-20, 5),
                              swf::ShapeRecord::curve(1, 1, 2, 2)};
    // The end edges choose no fill, so no bits are needed for a fill index.
    morph.endEdges.styles.fillBits = 0;
    tags.push_back(tagOf(TagCode::DefineMorphShape, morph));

    // Start and end markers with two filler bytes between them. This is no decodable picture:
    // image data has to pass through as plain bytes.
    const Bytes jpeg{0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
    tags.push_back(tagOf(TagCode::JPEGTables, swf::JPEGTables{jpeg}));
    tags.push_back(tagOf(TagCode::DefineBits, swf::DefineBits{20, jpeg}));
    tags.push_back(tagOf(TagCode::DefineBitsJPEG2, swf::DefineBits{21, jpeg}));
    // The alpha data here is only the two bytes of a zlib header. The sample works because
    // compressed pixels are kept as they are stored and not inflated on reading; the same holds
    // for the lossless images below.
    tags.push_back(tagOf(TagCode::DefineBitsJPEG3, swf::DefineBitsJPEG3{22, jpeg, {0x78, 0x9C}}));
    tags.push_back(tagOf(TagCode::DefineBitsLossless,
                         swf::DefineBitsLossless{
                             23, swf::LosslessFormat::ColorMapped8, 4, 2, 15, {0x78, 0x9C, 0x01}}));
    // Only the colour-mapped format has a colour table, so its size stays 0 here, against 15
    // above.
    tags.push_back(tagOf(TagCode::DefineBitsLossless2,
                         swf::DefineBitsLossless{24, swf::LosslessFormat::Rgb32, 1, 1, 0, {0x78}}));

    tags.push_back(tagOf(TagCode::DefineFont, swf::DefineFont{30, {glyph(), glyph()}}));
    // The code 0x263A does not fit in one byte, hence the wide-codes flag. This tag has no
    // language field, so the language must be 0, while DefineFontInfo2 below stores 1.
    tags.push_back(
        tagOf(TagCode::DefineFontInfo,
              swf::DefineFontInfo{30, "Serif", false, swf::FontInfoWideCodes, 0, {65, 0x263A}}));
    tags.push_back(
        tagOf(TagCode::DefineFontInfo2,
              swf::DefineFontInfo{
                  30, "Serif", true, swf::FontInfoWideCodes | swf::FontInfoBold, 1, {65, 66}}));
    swf::DefineFont2 font;
    font.id = 31;
    font.flags = swf::FontWideCodes | swf::FontItalic;
    font.language = 1;
    font.name = "Sans";
    // Glyphs, codes, advances and bounds are parallel lists with two entries each, and their
    // lengths must agree. The second glyph is an empty outline, as a space would have.
    font.glyphs = {glyph(), swf::Shape{}};
    font.codes = {65, 0x20AC};
    font.layout =
        swf::FontLayout{900, 200, 10, {600, 300}, {{0, 500, -700, 0}, {}}, {{65, 0x20AC, -30}}};
    tags.push_back(tagOf(TagCode::DefineFont2, font));
    // A font with a name but no glyphs, codes or layout, which covers the case of empty glyph
    // tables.
    swf::DefineFont2 deviceFont;
    deviceFont.id = 32;
    deviceFont.flags = 0;
    deviceFont.name = "_sans";
    tags.push_back(tagOf(TagCode::DefineFont2, deviceFont));

    swf::TextRecord record;
    record.fontId = 31;
    record.height = 240;
    record.color = swf::Rgba{0, 0, 0, 128};
    record.xOffset = -5;
    record.yOffset = 200;
    // Advances are signed, so -20 must keep its sign. The 5000 in the next record needs more bits
    // than anything here, which tests the choice of width.
    record.glyphs = {{0, 300}, {1, -20}, {0, 0}};
    // Sets only the x offset. Font, height, colour and y offset are absent, and must stay absent
    // instead of being filled in from the record before.
    swf::TextRecord next;
    next.xOffset = 40;
    next.glyphs = {{1, 5000}};
    swf::DefineText text{40, {-5, 800, 0, 300}, swf::Matrix{}, 0, 0, {record, next}};
    tags.push_back(tagOf(TagCode::DefineText2, text));
    // DefineText stores no alpha, so the colour is made opaque after the DefineText2 sample has
    // been copied.
    text.records[0].color->a = 255;
    tags.push_back(tagOf(TagCode::DefineText, text));

    swf::DefineEditText edit;
    edit.id = 41;
    edit.bounds = {0, 2000, 0, 400};
    edit.flags = swf::EditWordWrap | swf::EditMultiline | swf::EditPassword | swf::EditBorder |
                 swf::EditHtml | swf::EditUseOutlines | swf::EditAutoSize | swf::EditNoSelect;
    edit.fontId = 31;
    edit.fontHeight = 240;
    edit.textColor = swf::Rgba{255, 0, 0, 255};
    edit.maxLength = 20;
    edit.layout = swf::EditTextLayout{swf::TextAlign::Justify, 10, 20, 30, -40};
    edit.variableName = "_root.name";
    edit.initialText = "<b>hi</b>";
    tags.push_back(tagOf(TagCode::DefineEditText, edit));
    // No optional part is set. Font, colour, maximum length, layout and text must come back as
    // absent, which differs from zero or an empty string.
    swf::DefineEditText bare;
    bare.id = 42;
    bare.flags = swf::EditReadOnly;
    tags.push_back(tagOf(TagCode::DefineEditText, bare));

    // This record goes into both button kinds, so it has no tint: DefineButton has no room for a
    // colour transform. The tinted one below is used only in DefineButton2.
    swf::ButtonRecord up{
        swf::ButtonStateUp | swf::ButtonStateHitTest, 10, 1, swf::Matrix::translation(5, 5), {}};
    swf::ButtonRecord over{swf::ButtonStateOver | swf::ButtonStateDown, 10, 2, {}, tint};
    tags.push_back(
        tagOf(TagCode::DefineButton, swf::DefineButton{50, {up}, actions({0x06, 0x00})}));
    // A key press sits in the top 7 bits of the 16-bit condition, so key 13 is 13 << 9, or 0x1A00.
    // Two action blocks are needed to test the step from one block to the next as well as the last
    // one.
    tags.push_back(tagOf(TagCode::DefineButton2,
                         swf::DefineButton2{51,
                                            1,
                                            {up, over},
                                            {{swf::CondOverDownToOverUp, actions({0x07, 0x00})},
                                             {std::uint16_t(13 << 9), actions({0x06, 0x00})}}}));
    // The same tag without any actions, where no action block follows the records.
    tags.push_back(tagOf(TagCode::DefineButton2, swf::DefineButton2{52, 0, {up}, {}}));
    tags.push_back(tagOf(TagCode::DefineButtonCxform, swf::DefineButtonCxform{50, plainTint}));
    swf::SoundInfo info;
    info.flags = 0x10;
    info.inPoint = 5;
    info.loopCount = 3;
    info.envelope = std::vector<swf::EnvelopePoint>{{0, 100, 200}};
    swf::DefineButtonSound buttonSound;
    buttonSound.buttonId = 50;
    // Only one slot is filled, so the empty ones before and after it must come back empty and in
    // place.
    buttonSound.sounds[1] = {60, info};
    tags.push_back(tagOf(TagCode::DefineButtonSound, buttonSound));

    tags.push_back(
        tagOf(TagCode::DefineSound, swf::DefineSound{60, 2, 3, true, true, 4410, {1, 2, 3}}));
    tags.push_back(tagOf(TagCode::StartSound, swf::StartSound{60, info}));
    // The top four bits of the second byte give the sound format. In 0x2E they are 2, MP3, which
    // has a latency value, here -10; in 0x32 below they are 3, and the value is absent.
    tags.push_back(tagOf(TagCode::SoundStreamHead, swf::SoundStreamHead{0x0E, 0x2E, 1152, -10}));
    tags.push_back(tagOf(TagCode::SoundStreamHead2, swf::SoundStreamHead{0x02, 0x32, 441, {}}));
    tags.push_back(tagOf(TagCode::SoundStreamBlock, swf::SoundStreamBlock{{9, 8, 7}}));
    tags.push_back(
        tagOf(TagCode::DefineVideoStream, swf::DefineVideoStream{70, 10, 320, 240, 0x03, 2}));
    tags.push_back(tagOf(TagCode::VideoFrame, swf::VideoFrame{70, 1, {0, 1, 2}}));

    swf::DefineSprite sprite;
    sprite.id = 80;
    sprite.frameCount = 2;
    // The frame count of 2 matches the two ShowFrame tags. A sprite's tag list has its own End,
    // which stays in the list as its last tag.
    sprite.tags = {tagOf(TagCode::PlaceObject2, place), tagOf(TagCode::ShowFrame, swf::Empty{}),
                   tagOf(TagCode::DoAction, swf::DoAction{actions({0x07, 0x00})}),
                   tagOf(TagCode::ShowFrame, swf::Empty{}), tagOf(TagCode::End, swf::Empty{})};
    tags.push_back(tagOf(TagCode::DefineSprite, sprite));
    // A code the reader has no decoder for. Its RawBody has an empty error, since nothing failed,
    // and the round-trip test exempts this code from its check for undecoded bodies.
    tags.push_back(tagOf(static_cast<TagCode>(77), swf::RawBody{{'<', 'x', '/', '>'}, {}}));
    tags.push_back(tagOf(TagCode::ShowFrame, swf::Empty{}));
    tags.push_back(tagOf(TagCode::End, swf::Empty{}));
    return tags;
}

TEST(SwfRoundTrip, EveryTagKindComesBackTheSame) {
    for (const auto& tag : everyKind()) {
        SCOPED_TRACE(swf::tagName(tag.code));
        Bytes first;
        auto written = swf::writeTag(tag, 7, first);
        ASSERT_TRUE(written.ok()) << written.error().describe();
        auto read = swf::readTag(first, 7);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        // A body wrongly kept raw would still write back the same bytes, so it is caught here,
        // where the decoding error can be shown.
        if (auto* raw = read->as<swf::RawBody>(); raw && tag.code != 77) {
            FAIL() << "kept undecoded: " << raw->error;
        }
        EXPECT_EQ(*read, tag);
        // Equal values do not prove equal bytes: a bit width lost on reading would show up only
        // when the tag is written again.
        Bytes second;
        ASSERT_TRUE(swf::writeTag(*read, 7, second).ok());
        EXPECT_EQ(second, first);
    }
}

TEST(SwfRoundTrip, CopiedTagsAreIndependentAndCompareByContents) {
    // Large bodies live in a box of their own: a copy must copy the body, and == look inside.
    int shapes = 0;
    for (const auto& tag : everyKind()) {
        SCOPED_TRACE(swf::tagName(tag.code));
        swf::Tag copy = tag;
        EXPECT_EQ(copy, tag);
        // Changing the copy must make it differ from the original. If both shared one body, the
        // added line would appear in both and they would still be equal.
        if (auto* shape = copy.as<swf::DefineShape>()) {
            ++shapes;
            shape->shape.records.push_back(swf::ShapeRecord::line(1, 1));
            EXPECT_NE(copy, tag);
        }
    }
    // The check above runs only for shape bodies, so this makes sure that at least one was met.
    EXPECT_GT(shapes, 0);
}

TEST(SwfRoundTrip, WholeMovieInBothSignatures) {
    swf::Movie movie;
    movie.header.frameSize = {0, 11000, 0, 8000};
    // Matches the one ShowFrame at the top level; the two inside the sprite belong to the sprite's
    // own count.
    movie.header.frameCount = 1;
    movie.tags = everyKind();
    for (bool compressed : {false, true}) {
        movie.header.compressed = compressed;
        auto bytes = swf::writeMovie(movie);
        ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
        EXPECT_EQ((*bytes)[0], compressed ? 'C' : 'F');
        auto read = swf::readMovie(*bytes);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        EXPECT_EQ(read->tags, movie.tags);
        // The length in the header is that of the uncompressed file for both signatures, so the
        // packed size would be wrong for a compressed movie.
        EXPECT_EQ(read->header.fileLength,
                  compressed ? swf::inflateMovie(*bytes)->size() : bytes->size());
        auto again = swf::writeMovie(*read);
        ASSERT_TRUE(again.ok());
        // Compressed movies are compared after inflating, so only the contents have to match and
        // not the exact deflate stream.
        if (compressed)
            EXPECT_EQ(swf::inflateMovie(*again).value(), swf::inflateMovie(*bytes).value());
        else
            EXPECT_EQ(*again, *bytes);
    }
}

TEST(SwfRoundTrip, VersionFiveClipEventsAreTwoBytes) {
    // EnterFrame fits in both widths, so the same tag can be written for version 5 and version 6
    // and the sizes compared.
    swf::PlaceObject2 place;
    place.depth = 1;
    place.clipActions =
        swf::ClipActions{swf::ClipEventEnterFrame, {{swf::ClipEventEnterFrame, 0, {0x07, 0x00}}}};
    auto tag = tagOf(TagCode::PlaceObject2, place);
    Bytes v5, v6;
    ASSERT_TRUE(swf::writeTag(tag, 5, v5).ok());
    ASSERT_TRUE(swf::writeTag(tag, 6, v6).ok());
    EXPECT_EQ(v6.size() - v5.size(), 6u) << "all-events, record events and end flag grow by 2";
    EXPECT_EQ(*swf::readTag(v5, 5), tag);
    // With four-byte events the reader takes in bytes of the fields that follow, so the body no
    // longer adds up and must be kept raw. The version passed to readTag therefore has to be that
    // of the file.
    EXPECT_TRUE(swf::readTag(v5, 6)->as<swf::RawBody>()) << "read with the wrong width";

    // Only the record's event changes. It has no place in the two-byte form, and the writer must
    // refuse it instead of dropping the high bits, which would leave a handler for no event.
    place.clipActions->records[0].events = swf::ClipEventConstruct;
    Bytes refused;
    EXPECT_FALSE(swf::writeTag(tagOf(TagCode::PlaceObject2, place), 5, refused).ok())
        << "a version-7 event cannot be written in 2 bytes";
}

} // namespace
