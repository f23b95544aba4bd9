// A movie assembled with the builder reads back to the same structure, and swfdump describes it.

#include "swf/action_assembler.h"
#include "swf/bitmap.h"
#include "swf/builder.h"
#include "swf/reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using swf::ActionCode;
using swf::PushValue;

// Returns a finished action block of Push, Trace and End, ready to be used as the body of a frame,
// button or clip event.
std::vector<std::uint8_t> script(const std::string& trace) {
    swf::ActionAssembler a;
    a.push({PushValue::ofString(trace)}).action(ActionCode::Trace);
    return a.finish().value();
}

// Builds a rectangular glyph with 50 units free on each side of its advance: for an advance of 600
// it spans x from 50 to 550. It rises 700 units above the baseline at y = 0, so its y values are
// negative.
swf::Glyph box(std::uint16_t code, std::int16_t advance) {
    swf::ShapeBuilder outline;
    // A glyph has no style arrays of its own. Fill 1 only marks the inside of the outline.
    outline.setFill0(1).rectangle(50, -700, advance - 100, 700);
    return swf::Glyph{code, outline.shape(), advance, {50, std::int32_t(advance - 50), -700, 0}};
}

struct Sample {
    swf::MovieBuilder movie{7, {0, 11000, 0, 8000}, 24};
    std::uint16_t shape = 0, font = 0, text = 0, field = 0, sprite = 0, button = 0, bitmap = 0;

    // The order of the calls matters. Definitions get ids 1 to 7 as they are made, later ones use
    // the ids of earlier ones, and the tests below look up tags by position, such as the sprite at
    // 5 and the first placement at 10.
    Sample() {
        movie.setBackgroundColor({0xEE, 0xEE, 0xEE});
        swf::ShapeBuilder fill;
        auto gradient = fill.addLinearGradient(swf::ShapeBuilder::gradientBox({0, 2000, 0, 1000}),
                                               {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}});
        // The second gradient stop has alpha 128, and this is what makes the builder choose
        // DefineShape3 for the shape.
        fill.setFill0(gradient).setLine(fill.addLineStyle(20, {0, 0, 0}));
        fill.rectangle(0, 0, 2000, 1000).moveTo(0, 0).curveTo(1000, -500, 2000, 0);
        shape = movie.defineShape(fill);

        font = movie.defineFont(
            {"Box", false, false, 800, 200, 0, {box('B', 600), box('A', 500)}, {}});
        text = movie.defineText({{font, 480, {0, 0, 0}, 100, 400, u"AB?A"}});

        swf::DefineEditText edit;
        edit.bounds = {0, 3000, 0, 400};
        edit.flags = swf::EditBorder | swf::EditUseOutlines;
        edit.fontId = font;
        edit.fontHeight = 240;
        edit.variableName = "userName";
        edit.initialText = "AB";
        field = movie.defineEditText(edit);

        swf::TimelineBuilder clip;
        // Two frames, written as a placement, a frame, an action block and a frame, plus the
        // closing End: five tags inside the sprite.
        clip.place({.depth = 1, .characterId = shape}).showFrame();
        clip.doAction(script("second frame")).showFrame();
        sprite = movie.defineSprite(clip);

        swf::ButtonRecord up{swf::ButtonStateUp | swf::ButtonStateHitTest, shape, 1, {}, {}};
        button = movie.defineButton({up}, {{swf::CondOverDownToOverUp, script("clicked")}});
        bitmap = movie.defineBitmap(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 128}});

        movie.exportAssets(sprite, "Clip").doInitAction(sprite, script("init"));
        movie.place(
            {.depth = 1,
             .characterId = sprite,
             .name = "clip",
             .matrix = swf::Matrix::translation(200, 300),
             .clipActions = {{swf::ClipEventLoad | swf::ClipEventConstruct, 0, script("load")}}});
        movie.place({.depth = 2, .characterId = text});
        movie.place({.depth = 3, .characterId = field, .name = "input"});
        movie.place({.depth = 4, .characterId = button});
        movie.doAction(script("frame 1")).showFrame();
        // Changes the object already at depth 1. No character is named, so the sprite keeps its
        // identity and only its matrix is replaced.
        movie.place({.depth = 1, .move = true, .matrix = swf::Matrix::scaling(2, 2)});
        movie.remove(4).frameLabel("end").showFrame();
    }
};

TEST(SwfBuilder, BuiltMovieReadsBackToTheSameStructure) {
    Sample sample;
    auto built = sample.movie.build();
    // Only the frames of the main timeline count; the two inside the sprite are its own.
    EXPECT_EQ(built.header.frameCount, 2);
    EXPECT_EQ(built.header.frameRate, 24 << 8);
    auto bytes = sample.movie.write();
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    auto read = swf::readMovie(*bytes);
    ASSERT_TRUE(read.ok()) << read.error().describe();
    // The builder is asked for the movie twice, once as a structure and once as bytes, so neither
    // call may use up or alter its state. Equality also means that the builder fills in tag fields
    // just as the reader does.
    EXPECT_EQ(read->tags, built.tags);
    for (const auto& tag : read->tags)
        EXPECT_FALSE(tag.as<swf::RawBody>()) << swf::tagName(tag.code);

    EXPECT_EQ(sample.shape, 1);
    EXPECT_EQ(sample.bitmap, 7);
    EXPECT_EQ(read->tags[1].code, static_cast<std::uint16_t>(swf::TagCode::DefineShape3))
        << "the gradient has alpha";
}

TEST(SwfBuilder, ShapesAndTextAreLaidOut) {
    Sample sample;
    auto movie = sample.movie.build();
    // Returns the first tag with the code. It throws when there is none because a reference cannot
    // be empty; the result points into `movie` and is valid only as long as that is.
    auto find = [&](std::uint16_t code) -> const swf::Tag& {
        for (const auto& tag : movie.tags)
            if (tag.code == code) return tag;
        throw std::runtime_error("missing tag");
    };
    auto* shape = find(32).as<swf::DefineShape>();
    // The path spans x from 0 to 2000 and y from -500 to 1000, and half of the 20-unit line adds
    // 10 on each side. The curve itself rises only to -250, so these bounds are wider than the
    // drawn shape.
    EXPECT_EQ(shape->bounds, (swf::Rect{-10, 2010, -510, 1010}))
        << "path extent with the curve's control point, widened by half the line";
    const auto& records = shape->shape.records;
    // The fill and line chosen before drawing are not records of their own; they are merged into
    // the first move.
    EXPECT_EQ(records[0].flags, swf::MoveTo | swf::FillStyle0Change | swf::LineStyleChange);
    EXPECT_EQ(records[1].edgeForm(), swf::EdgeForm::Horizontal);
    EXPECT_EQ(records[2].edgeForm(), swf::EdgeForm::Vertical);
    EXPECT_EQ(records.back().type, swf::ShapeRecordType::CurvedEdge);

    auto* font = find(48).as<swf::DefineFont2>();
    EXPECT_EQ(font->codes, (std::vector<std::uint16_t>{'A', 'B'})) << "sorted by code";

    auto* text = find(33).as<swf::DefineText>();
    ASSERT_EQ(text->records.size(), 1u);
    const auto& glyphs = text->records[0].glyphs;
    ASSERT_EQ(glyphs.size(), 3u) << "'?' is not in the font";
    // The em square is 1024 units: 500 * 480 / 1024 = 234.4 becomes 234, and 600 gives 281.25,
    // which becomes 281. The entry's first number is the glyph's place in the sorted font, so A is
    // 0.
    EXPECT_EQ(glyphs[0], (swf::GlyphEntry{0, 234})) << "500 em units at 480 twips";
    EXPECT_EQ(glyphs[1], (swf::GlyphEntry{1, 281}));
    // Bounds are rounded outward. The left edge is 50 * 480 / 1024 = 23.4, taken down to 23, and
    // the height is 700 * 480 / 1024 = 328.1, taken up to 329. The glyphs stand on the baseline,
    // so the bottom is exactly 400.
    EXPECT_EQ(text->bounds.xMin, 100 + 23);
    EXPECT_EQ(text->bounds.yMin, 400 - 329);
    EXPECT_EQ(text->bounds.yMax, 400);

    auto* bitmap = find(36).as<swf::DefineBitsLossless>();
    auto image = swf::decodeLossless(*bitmap, true);
    ASSERT_TRUE(image.ok()) << image.error().describe();
    // Blue 255 at alpha 128 is stored as 255 * 128 / 255 = 128, or 0x80. The opaque red pixel does
    // not change.
    EXPECT_EQ(image->argb, (std::vector<std::uint32_t>{0xFFFF0000u, 0x80000080u}))
        << "premultiplied";
}

TEST(SwfBuilder, SwfdumpDescribesTheMovie) {
    Sample sample;
    QTemporaryDir dir;
    QString path = dir.filePath("sample.swf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    auto bytes = sample.movie.write().value();
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // Closing flushes the buffered data, so the other process sees the whole file.
    file.close();

    QProcess dump;
    dump.start(QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/swfdump"), {"--json", path});
    ASSERT_TRUE(dump.waitForFinished(30000));
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    auto json = QJsonDocument::fromJson(dump.readAllStandardOutput()).object();
    auto header = json["header"].toObject();
    EXPECT_EQ(header["signature"].toString(), "FWS");
    EXPECT_EQ(header["version"].toInt(), 7);
    EXPECT_EQ(header["fileLength"].toInteger(), qint64(bytes.size()));
    EXPECT_EQ(header["frameSize"].toObject()["xMax"].toInt(), 11000);
    EXPECT_EQ(header["frameRate"].toDouble(), 24.0);
    EXPECT_EQ(header["frameCount"].toInt(), 2);

    auto tags = json["tags"].toArray();
    auto built = sample.movie.build();
    // The dump lists one entry for each top-level tag, the closing End among them. This makes the
    // fixed positions used below match those in the built movie.
    ASSERT_EQ(tags.size(), qsizetype(built.tags.size()));
    EXPECT_EQ(tags.last().toObject()["name"].toString(), "End");
    auto place = tags[10].toObject();
    EXPECT_EQ(place["name"].toString(), "PlaceObject2");
    EXPECT_EQ(place["instanceName"].toString(), "clip");
    EXPECT_EQ(
        place["clipActions"].toArray()[0].toObject()["actions"].toArray()[0].toObject()["text"],
        "Push \"load\"");
    auto sprite = tags[5].toObject();
    EXPECT_EQ(sprite["name"].toString(), "DefineSprite");
    EXPECT_EQ(sprite["tags"].toArray().size(), 5);
    EXPECT_GT(tags[1].toObject()["length"].toInt(), 0);

    QProcess usage;
    usage.start(QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/swfdump"), {});
    ASSERT_TRUE(usage.waitForFinished(30000));
    // A call without arguments is a usage error and has its own exit code, apart from the 1 given
    // for a damaged movie.
    EXPECT_EQ(usage.exitCode(), 2);

    // Rewrites the file without its last 10 bytes, while the header still states the full length.
    // The tool must report the damage on its error stream and through its exit code, yet still
    // print the tags it could read as valid JSON.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size() - 10));
    file.close();
    QProcess damaged;
    damaged.start(QStringLiteral(MOVIEHOST_BINARY_DIR "/bin/swfdump"), {"--json", path});
    ASSERT_TRUE(damaged.waitForFinished(30000));
    EXPECT_EQ(damaged.exitCode(), 1);
    EXPECT_FALSE(damaged.readAllStandardError().isEmpty());
    EXPECT_FALSE(QJsonDocument::fromJson(damaged.readAllStandardOutput())
                     .object()["tags"]
                     .toArray()
                     .isEmpty());
}

} // namespace
