// Snapshots of small movies checked at chosen pixels, each colour within a stated tolerance.

#include "engine/display/edit_text.h"
#include "engine/display/graphics.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/render/frame_cache.h"
#include "engine/render/renderer.h"
#include "swf/builder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Anti-aliasing and gradient interpolation differ by a few units between renderers.
constexpr int kTolerance = 6;

// One pixel to check, in image coordinates; the text names the place in a failure message.
struct Probe {
    int x, y;
    QColor expected;
    const char* what;
};

// Compares red, green and blue separately and ignores alpha. An expected 0xF6 (246) accepts 240 to
// 252. A miss does not end the test, so one run reports all the wrong pixels.
void expectPixels(const QImage& image, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        const QColor got = image.pixelColor(p.x, p.y);
        const bool close = std::abs(got.red() - p.expected.red()) <= kTolerance &&
                           std::abs(got.green() - p.expected.green()) <= kTolerance &&
                           std::abs(got.blue() - p.expected.blue()) <= kTolerance;
        EXPECT_TRUE(close) << p.what << " at " << p.x << "," << p.y << ": got "
                           << got.name().toStdString() << ", expected "
                           << p.expected.name().toStdString();
    }
}

const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

// A 200 by 100 pixel stage on white.
swf::MovieBuilder stage() {
    // Movie coordinates are twips, 20 to a pixel, and the bounds run left, right, top, bottom:
    // 4000 / 20 = 200 and 2000 / 20 = 100.
    return swf::MovieBuilder(7, {0, 4000, 0, 2000}, 12);
}

// Takes pixels and converts them to twips. The shape is only defined here; it appears once the
// returned identifier is placed.
std::uint16_t rectangle(swf::MovieBuilder& movie, swf::Rgba color, int x, int y, int w, int h) {
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addSolidFill(color)).rectangle(x * 20, y * 20, w * 20, h * 20);
    return movie.defineShape(shape);
}

// The player stays with its picture, so a test can go on using it after the drawing.
struct Snapshot {
    std::unique_ptr<Player> player = std::make_unique<Player>();
    QImage image;
};

// Loads the movie, lets prepare change the player, then draws once. No frame is advanced in
// between, so the picture shows the state right after loading plus whatever prepare did. The
// colour underneath stands for the host's own content and remains wherever the renderer paints
// nothing.
Snapshot snapshot(const swf::Movie& movie, render::StageView view = {}, QSize size = {200, 100},
                  QColor underneath = Qt::white, const std::function<void(Player&)>& prepare = {}) {
    Snapshot s;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(s.player->load(std::make_shared<const swf::Movie>(movie)).ok());
    if (prepare) prepare(*s.player);
    s.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn over it.
    s.image.fill(underneath);
    QPainter painter(&s.image);
    render::drawPlayer(painter, *s.player, view, QSizeF(size));
    return s;
}

TEST(RenderSnapshot, SolidSquareAndFillsOnEitherSideOfTheEdges) {
    auto movie = stage();
    const auto square = rectangle(movie, {255, 0, 0}, 20, 20, 40, 40);
    // The same square with its fill on the right of each edge (drawn the other way round).
    swf::ShapeBuilder right;
    // In pixels the corners run from (100, 20) down, across, up and back, covering x 100 to 140
    // and y 20 to 60. The probe at x 120 is in the middle and the one at 150 ten pixels past the
    // edge.
    right.setFill1(right.addSolidFill({0, 0, 255}))
        .moveTo(2000, 400)
        .lineTo(2000, 1200)
        .lineTo(2800, 1200)
        .lineTo(2800, 400)
        .lineTo(2000, 400);
    const auto rightId = movie.defineShape(right);
    movie.place({.depth = 1, .characterId = square})
        .place({.depth = 2, .characterId = rightId})
        .showFrame();
    const auto s = snapshot(movie.build());
    expectPixels(s.image, {{40, 40, kRed, "square"},
                           {10, 10, kWhite, "outside"},
                           {65, 40, kWhite, "right of it"},
                           {120, 40, kBlue, "right-side fill"},
                           {150, 40, kWhite, "beyond it"}});
}

TEST(RenderSnapshot, ShapeWithAHoleAssembledFromSharedEdges) {
    // Outer square and inner square share no edges, but the hole's edges carry the outer fill on
    // the other side: the hole stays empty.
    auto movie = stage();
    swf::ShapeBuilder shape;
    const auto red = shape.addSolidFill({255, 0, 0});
    shape.setFill0(red).rectangle(0, 0, 1600, 1600);
    // Index 0 means no fill. The style set for the outer square stays in force until changed, so
    // without this the hole's edges would carry red on both sides. The hole spans pixels 20 to 60
    // of a square of 80.
    shape.setFill0(0)
        .setFill1(red)
        .moveTo(400, 400)
        .lineTo(1200, 400)
        .lineTo(1200, 1200)
        .lineTo(400, 1200)
        .lineTo(400, 400);
    movie.place({.depth = 1, .characterId = movie.defineShape(shape)}).showFrame();
    const auto s = snapshot(movie.build());
    expectPixels(s.image, {{10, 40, kRed, "ring"}, {40, 40, kWhite, "hole"}});
}

TEST(RenderSnapshot, LinearGradientTopToBottomAndRadialGradient) {
    auto movie = stage();
    // #EEEEEE at the top to #FFFFFF at the bottom over 100 pixels: the gradient's x axis turned
    // to point down.
    swf::Matrix down;
    // A gradient is defined on a square 32768 units wide, centred on its origin. Fitting that to
    // 2000 twips takes a scale of about 0.061.
    const double s = 2000.0 / 32768.0;
    down.scaleX = down.scaleY = 0;
    // Matrix factors are 16.16 fixed point: 2000 / 32768 * 65536 = 4000. With both scales zero and
    // the skews opposite, the gradient's x becomes the panel's y.
    down.rotateSkew0 = std::int32_t(std::lround(s * 65536));
    down.rotateSkew1 = -down.rotateSkew0;
    // The gradient's origin is its middle, so it goes to the panel's middle. Its left end, x =
    // -16384, then lands at y = -1000 + 1000 = 0, the top edge.
    down.translateX = 1000;
    down.translateY = 1000;
    down.hasRotate = true;
    swf::ShapeBuilder panel;
    panel
        .setFill0(
            panel.addLinearGradient(down, {{0, {0xEE, 0xEE, 0xEE}}, {255, {0xFF, 0xFF, 0xFF}}}))
        .rectangle(0, 0, 2000, 2000);
    swf::ShapeBuilder disc;
    // The box puts the centre at pixel (150, 50) with a radius of 50. The corner probe at (101, 1)
    // is about 69 pixels away, where the last colour simply continues.
    disc.setFill0(disc.addRadialGradient(swf::ShapeBuilder::gradientBox({2000, 4000, 0, 2000}),
                                         {{0, {255, 0, 0}}, {255, {0, 0, 255}}}))
        .rectangle(2000, 0, 2000, 2000);
    movie.place({.depth = 1, .characterId = movie.defineShape(panel)});
    movie.place({.depth = 2, .characterId = movie.defineShape(disc)}).showFrame();
    const auto snap = snapshot(movie.build());
    // The middle value is the mean of the two stops: (238 + 255) / 2 = 246.5, close to 0xF6.
    expectPixels(snap.image, {{50, 1, QColor(0xEE, 0xEE, 0xEE), "top"},
                              {50, 50, QColor(0xF6, 0xF6, 0xF6), "middle"},
                              {50, 98, QColor(0xFF, 0xFF, 0xFF), "bottom"},
                              {150, 50, kRed, "radial centre"},
                              {101, 1, kBlue, "radial corner (past the circle)"}});
    // Half a radius from the centre, so about equal parts of red and blue, near 127 each. The low
    // limit of 60 allows for renderers that interpolate differently.
    const QColor halfway = snap.image.pixelColor(175, 50);
    EXPECT_GT(halfway.red(), 60);
    EXPECT_GT(halfway.blue(), 60);
}

TEST(RenderSnapshot, StrokesWithWidthAndHairlines) {
    auto movie = stage();
    swf::ShapeBuilder lines;
    // A width of 100 twips is 5 pixels, centred on y = 50, so the line covers 47.5 to 52.5: row 48
    // is fully black and row 44 untouched.
    lines.setLine(lines.addLineStyle(100, {0, 0, 0})).moveTo(200, 1000).lineTo(1800, 1000);
    // Width 0 asks for a hairline. At 1010 twips it runs along y = 50.5, the middle of pixel row
    // 50.
    lines.setLine(lines.addLineStyle(0, {0, 0, 255})).moveTo(2200, 1010).lineTo(3800, 1010);
    movie.place({.depth = 1, .characterId = movie.defineShape(lines)}).showFrame();
    const auto s = snapshot(movie.build());
    expectPixels(s.image, {{50, 50, QColor(0, 0, 0), "5-pixel line centre"},
                           {50, 48, QColor(0, 0, 0), "5-pixel line edge"},
                           {50, 44, kWhite, "above the line"}});
    // The hairline is drawn one pixel wide at any scale.
    int blueRows = 0;
    for (int y = 45; y < 56; ++y)
        if (s.image.pixelColor(150, y).blue() > 200 && s.image.pixelColor(150, y).red() < 128)
            ++blueRows;
    // Smoothing may spread the line over two rows, but a third would mean that it had been given a
    // real width.
    EXPECT_GE(blueRows, 1);
    EXPECT_LE(blueRows, 2);
}

// A red square (40 px) inside a sprite placed at 20,20 over a blue background.
swf::Movie clipOverBackground(std::optional<swf::ColorTransform> colors) {
    auto movie = stage();
    const auto background = rectangle(movie, {0, 0, 255}, 0, 0, 200, 100);
    const auto square = rectangle(movie, {255, 0, 0}, 0, 0, 40, 40);
    swf::TimelineBuilder inner;
    inner.place({.depth = 1, .characterId = square}).showFrame();
    const auto sprite = movie.defineSprite(inner);
    movie.place({.depth = 1, .characterId = background});
    // The name is what lets a prepare function find the sprite as "_level0.clip". The offset of
    // 400 twips puts the red square over pixels 20 to 60, and without a colour transform it is
    // drawn opaque.
    movie.place({.depth = 2,
                 .characterId = sprite,
                 .name = "clip",
                 .matrix = swf::Matrix::translation(400, 400),
                 .colorTransform = colors});
    movie.showFrame();
    return movie.build();
}

TEST(RenderSnapshot, AlphaFiftyOverABackgroundAndHiddenClipsComposeApart) {
    swf::ColorTransform half;
    // Multipliers count in 256ths: 128 / 256 is one half, so red over blue gives about (128, 0,
    // 127).
    half.alphaMult = 128;
    half.hasMult = true;
    const auto faded = snapshot(clipOverBackground(half));
    expectPixels(faded.image, {{40, 40, QColor(128, 0, 127), "half red over blue"},
                               {5, 5, kBlue, "background"}});

    // Hidden and faded: nothing; shown again: faded, as set meanwhile.
    const auto hidden =
        snapshot(clipOverBackground(std::nullopt), {}, {200, 100}, Qt::white, [](Player& p) {
            DisplayObject* clip = p.resolvePath("_level0.clip");
            clip->setVisible(false);
            // Alpha is in percent here. Setting it must neither bring the hidden clip back nor be
            // forgotten: the next snapshot makes the same two calls, shows the clip again and
            // expects the colour that the transform gave.
            clip->setAlpha(50);
        });
    expectPixels(hidden.image, {{40, 40, kBlue, "hidden clip"}});
    const auto shown =
        snapshot(clipOverBackground(std::nullopt), {}, {200, 100}, Qt::white, [](Player& p) {
            DisplayObject* clip = p.resolvePath("_level0.clip");
            clip->setVisible(false);
            clip->setAlpha(50);
            clip->setVisible(true);
        });
    expectPixels(shown.image, {{40, 40, QColor(128, 0, 127), "shown at half alpha"}});
}

TEST(RenderSnapshot, ColourTransformsReachGradientStopsAndBitmaps) {
    auto movie = stage();
    // Pixels go row by row from the top left: red, green, then blue, white.
    const auto bitmap = movie.defineBitmap(
        2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    swf::ShapeBuilder tiles;
    // Each bitmap pixel becomes 20 by 20 screen pixels: scale 400 twips per bitmap pixel.
    tiles
        .setFill0(tiles.addBitmapFill(bitmap, swf::Matrix::scaling(400, 400),
                                      swf::FillStyleType::ClippedBitmapUnsmoothed))
        .rectangle(0, 0, 800, 800);
    swf::ShapeBuilder gradient;
    // Both stops are black, so any red in this panel can only come from the colour transform: 0 +
    // 255 = 255.
    gradient
        .setFill0(gradient.addLinearGradient(swf::ShapeBuilder::gradientBox({2000, 4000, 0, 2000}),
                                             {{0, {0, 0, 0}}, {255, {0, 0, 0}}}))
        .rectangle(2000, 0, 2000, 2000);
    swf::ColorTransform plusRed;
    plusRed.redAdd = 255;
    plusRed.hasAdd = true;
    movie.place({.depth = 1, .characterId = movie.defineShape(tiles)});
    movie.place({.depth = 2, .characterId = movie.defineShape(gradient), .colorTransform = plusRed})
        .showFrame();
    const auto s = snapshot(movie.build());
    expectPixels(s.image, {{10, 10, kRed, "bitmap top left"},
                           {30, 10, kGreen, "bitmap top right"},
                           {10, 30, kBlue, "bitmap bottom left"},
                           {150, 50, kRed, "black gradient plus red"}});
}

TEST(RenderSnapshot, MasksShowOnlyWhatTheyCover) {
    auto movie = stage();
    const auto maskShape = rectangle(movie, {0, 0, 0}, 0, 0, 100, 100);
    const auto red = rectangle(movie, {255, 0, 0}, 0, 0, 200, 100);
    // A clip depth of 2 turns this object into a mask for the depths above its own up to 2, which
    // takes in the red rectangle. The mask's black is not painted, or the probe at (50, 50) would
    // not be red.
    movie.place({.depth = 1, .characterId = maskShape, .clipDepth = 2});
    movie.place({.depth = 2, .characterId = red}).showFrame();
    const auto s = snapshot(movie.build());
    expectPixels(s.image,
                 {{50, 50, kRed, "inside the mask"}, {150, 50, kWhite, "outside the mask"}});
}

TEST(RenderSnapshot, NestedSpritesComposeTheirMatrices) {
    auto movie = stage();
    const auto bar = rectangle(movie, {255, 0, 0}, 0, 0, 40, 10); // wide and flat
    swf::TimelineBuilder inner;
    // Turned a quarter: x' = -y, y' = x, so the bar hangs down from the origin to the left.
    swf::Matrix quarter;
    // With both scales zero and skews of 1 and -1 (0x10000 in 16.16 fixed point), the matrix is a
    // pure quarter turn without any scaling.
    quarter.scaleX = quarter.scaleY = 0;
    quarter.rotateSkew0 = 0x10000;
    quarter.rotateSkew1 = -0x10000;
    quarter.hasRotate = true;
    inner.place({.depth = 1, .characterId = bar, .matrix = quarter}).showFrame();
    const auto sprite = movie.defineSprite(inner);
    swf::TimelineBuilder outer;
    outer.place({.depth = 1, .characterId = sprite, .matrix = swf::Matrix::translation(1000, 0)})
        .showFrame();
    const auto outerId = movie.defineSprite(outer);
    // The offsets add up through the levels: 50 pixels here and 50 in the outer sprite give x =
    // 100, and 10 + 0 gives y = 10. Left unrotated, the bar would cover x 100 to 140 and y 10 to
    // 20, which is where the second probe looks.
    movie.place({.depth = 1, .characterId = outerId, .matrix = swf::Matrix::translation(1000, 200)})
        .showFrame();
    const auto s = snapshot(movie.build());
    // Origin at 100,10: the bar covers x 90..100 and y 10..50.
    expectPixels(s.image, {{95, 30, kRed, "rotated bar"},
                           {120, 15, kWhite, "where it would lie unrotated"}});
}

// A movie with one text field, 150 by 30 pixels, placed at (10, 10), in a font of 360 / 20 = 18
// pixels. The caller's flags are added to those for initial text and read-only.
swf::Movie fieldMovie(std::uint16_t flags, const char* text) {
    auto movie = stage();
    swf::DefineEditText field;
    field.bounds = {0, 3000, 0, 600};
    field.flags = flags | swf::EditHasText | swf::EditReadOnly;
    field.fontHeight = 360;
    field.textColor = swf::Rgba{0, 0, 0, 255};
    field.initialText = text;
    const auto id = movie.defineEditText(field);
    movie
        .place({.depth = 1,
                .characterId = id,
                .name = "field",
                .matrix = swf::Matrix::translation(200, 200)})
        .showFrame();
    return movie.build();
}

TEST(RenderSnapshot, PasswordFieldsDrawOneAsteriskPerCharacter) {
    const auto masked = snapshot(fieldMovie(swf::EditPassword, "zarvelle"));
    // Eight asterisks for the eight characters of the masked text. One renderer and one font draw
    // both, so the pictures must match exactly, without a tolerance.
    const auto stars = snapshot(fieldMovie(0, "********"));
    const auto plain = snapshot(fieldMovie(0, "zarvelle"));
    EXPECT_EQ(masked.image, stars.image);
    // Guards the check above: if the password flag were ignored, the masked picture would equal
    // this one.
    EXPECT_NE(masked.image, plain.image);
}

TEST(RenderSnapshot, DeviceFontTextInkLandsInTheField) {
    const auto s = snapshot(fieldMovie(0, "WWWW"));
    int dark = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // Pixels lighter than half count as paper, so the faint rims of smoothed letters are
            // not taken for ink.
            if (s.image.pixelColor(x, y).red() > 128) continue;
            // The field's rectangle on the stage: 10 + 150 = 160 across and 10 + 30 = 40 down.
            const bool inField = x >= 10 && x < 160 && y >= 10 && y < 40;
            (inField ? dark : outside) += 1;
        }
    // A low limit rather than an exact count, as the device font differs between machines.
    EXPECT_GT(dark, 30);
    EXPECT_EQ(outside, 0);
}

TEST(RenderSnapshot, EmbeddedFontStaticTextDrawsItsGlyphs) {
    auto movie = stage();
    swf::FontSpec font;
    font.name = "Blocks";
    font.ascent = 800;
    font.descent = 200;
    swf::ShapeBuilder block;
    // The glyph has no fill styles of its own; fill 1 stands for the colour the text gives it.
    // Glyph space has 1024 units to the em, and y is negative above the baseline.
    block.setFill1(1).moveTo(0, -800).lineTo(800, -800).lineTo(800, 0).lineTo(0, 0).lineTo(0, -800);
    font.glyphs.push_back({u'A', block.shape(), 1024, {0, 800, -800, 0}});
    const auto fontId = movie.defineFont(font);
    // Two blocks at 40 pixels per em, baseline at y 60 from x 20.
    const auto text = movie.defineText({{fontId, 800, {0, 0, 255}, 400, 1200, u"AA"}});
    movie.place({.depth = 1, .characterId = text}).showFrame();
    const auto s = snapshot(movie.build());
    expectPixels(s.image, {{35, 50, kBlue, "first glyph"},
                           {75, 50, kBlue, "second glyph"},
                           {55, 50, kWhite, "between the glyphs"},
                           {35, 65, kWhite, "below the baseline"}});
}

// Red covers the whole stage, so in a larger view any white is room outside the stage.
swf::Movie fullStageRed() {
    auto movie = stage();
    movie.place({.depth = 1, .characterId = rectangle(movie, {255, 0, 0}, 0, 0, 200, 100)})
        .showFrame();
    return movie.build();
}

TEST(RenderSnapshot, ShowAllLetterboxesWhereExactFitStretches) {
    // Wraps a layout as a prepare function, which applies it to the loaded player before the
    // drawing.
    const auto layout = [](display::StageLayout layout) {
        return [layout](Player& player) { player.setStageLayout(layout); };
    };
    // A 200 by 100 stage in a 200 by 200 view: the width limits the scale to 1, so the stage lies
    // at y 50 to 150 with 50 empty rows above and below. Stretching doubles the height instead,
    // and aligning to the top moves the stage to y 0 to 100.
    const auto boxed = snapshot(fullStageRed(), {}, {200, 200});
    const auto stretched = snapshot(fullStageRed(), {}, {200, 200}, Qt::white,
                                    layout({display::ScaleMode::ExactFit, {}}));
    expectPixels(boxed.image, {{100, 20, kWhite, "letterbox above"},
                               {100, 100, kRed, "stage"},
                               {100, 180, kWhite, "letterbox below"}});
    expectPixels(stretched.image,
                 {{100, 20, kRed, "stretched top"}, {100, 180, kRed, "stretched bottom"}});
    const auto top = snapshot(fullStageRed(), {}, {200, 200}, Qt::white,
                              layout({display::ScaleMode::ShowAll, display::stageAlignNamed("T")}));
    expectPixels(top.image,
                 {{100, 20, kRed, "aligned to the top"}, {100, 180, kWhite, "room below"}});
}

TEST(RenderSnapshot, TransparentLeavesTheHostVisibleWhereOpaquePaintsTheBackground) {
    auto movie = stage();
    movie.setBackgroundColor({255, 255, 255});
    movie.place({.depth = 1, .characterId = rectangle(movie, {255, 0, 0}, 0, 0, 50, 50)})
        .showFrame();
    const swf::Movie built = movie.build();
    // All three views draw over green. The probe at (150, 50) lies outside the red square, so it
    // shows which background won: none, the movie's own, or the one given by the view.
    render::StageView transparent;
    transparent.windowMode = render::WindowMode::Transparent;
    render::StageView opaque;
    opaque.windowMode = render::WindowMode::Opaque;
    render::StageView blueBackground;
    blueBackground.background = display::Rgba{0, 0, 255, 255};
    expectPixels(snapshot(built, transparent, {200, 100}, kGreen).image,
                 {{150, 50, kGreen, "host shows through"}, {20, 20, kRed, "movie drawn"}});
    expectPixels(snapshot(built, opaque, {200, 100}, kGreen).image,
                 {{150, 50, kWhite, "movie background"}});
    expectPixels(snapshot(built, blueBackground, {200, 100}, kGreen).image,
                 {{150, 50, kBlue, "BGColor wins"}});
}

TEST(RenderSnapshot, ButtonStatesChangeWhatIsDrawn) {
    auto movie = stage();
    const auto up = rectangle(movie, {255, 0, 0}, 0, 0, 50, 50);
    const auto over = rectangle(movie, {0, 0, 255}, 0, 0, 50, 50);
    // The up square also serves as the hit area. Without that state the button would have no
    // region for the pointer to enter, and the over state could not be reached.
    const auto button =
        movie.defineButton({{swf::ButtonStateUp | swf::ButtonStateHitTest, up, 1, {}, {}},
                            {swf::ButtonStateOver, over, 1, {}, {}}},
                           {});
    movie.place({.depth = 1, .characterId = button}).showFrame();
    const auto idle = snapshot(movie.build());
    expectPixels(idle.image, {{25, 25, kRed, "up"}});
    const auto hovered = snapshot(movie.build(), {}, {200, 100}, Qt::white, [](Player& p) {
        // The pointer goes inside the hit area before the drawing, and no frame runs in between:
        // the state must change with the move itself.
        p.input().mouseMove({25, 25});
    });
    expectPixels(hovered.image, {{25, 25, kBlue, "over"}});
}

// Builds a morph by hand between two squares 50 pixels wide, red at x 0 and blue at x 100. A ratio
// of 0 shows the start and 65535 the end.
swf::Movie morphMovie(std::uint16_t ratio) {
    auto movie = stage();
    swf::DefineMorphShape morph;
    morph.id = 1;
    morph.startBounds = {0, 1000, 0, 1000};
    morph.endBounds = {2000, 3000, 0, 1000};
    swf::MorphFillStyle fill;
    fill.startColor = {255, 0, 0, 255};
    fill.endColor = {0, 0, 255, 255};
    morph.fills.push_back(fill);
    // Moves to an absolute point, then draws four edges as relative steps that return to it. Start
    // and end come from the same function, so their edges correspond one to one, which
    // interpolation needs.
    auto square = [](std::int32_t x) {
        swf::ShapeRecord start = swf::ShapeRecord::moveTo(x, 0);
        start.flags |= swf::FillStyle0Change;
        start.fillStyle0 = 1;
        return std::vector<swf::ShapeRecord>{
            start, swf::ShapeRecord::line(1000, 0), swf::ShapeRecord::line(0, 1000),
            swf::ShapeRecord::line(-1000, 0), swf::ShapeRecord::line(0, -1000)};
    };
    morph.startEdges.records = square(0);
    morph.endEdges.records = square(2000);
    morph.endEdges.records.front().flags = swf::MoveTo; // end shapes carry no style changes
    movie.addTag(swf::Tag{.code = 46, .body = morph});
    // The identifier must equal morph.id, since the tag was added directly and no define call
    // returned one.
    movie.place({.depth = 1, .characterId = 1, .ratio = ratio}).showFrame();
    return movie.build();
}

TEST(RenderSnapshot, MorphShapesInterpolateEdgesAndColoursByRatio) {
    expectPixels(snapshot(morphMovie(0)).image,
                 {{25, 25, kRed, "start"}, {125, 25, kWhite, "end place"}});
    expectPixels(snapshot(morphMovie(65535)).image,
                 {{25, 25, kWhite, "start place"}, {125, 25, kBlue, "end"}});
    // 32768 / 65535 is about one half, so the left edge goes from 0 to 1000 twips and the square
    // covers pixels 50 to 100. The colour is half red and half blue.
    expectPixels(snapshot(morphMovie(32768)).image,
                 {{75, 25, QColor(127, 0, 128), "halfway"}, {25, 25, kWhite, "left"}});
}

TEST(RenderSnapshot, BrokenShapesAndAbsurdPlacementsDrawWhatMakesSense) {
    auto movie = stage();
    swf::ShapeBuilder open; // three sides of a square, never closed: filled as if closed
    open.setFill0(open.addSolidFill({255, 0, 0}))
        .moveTo(0, 0)
        .lineTo(1000, 0)
        .lineTo(1000, 1000)
        .lineTo(0, 1000);
    swf::Shape dangling = open.shape();
    // Style indices past the arrays name nothing.
    swf::ShapeRecord wrong = swf::ShapeRecord::moveTo(2000, 0);
    wrong.flags |= swf::FillStyle0Change | swf::LineStyleChange;
    // The shape has one fill and no line styles, so 9 and 7 both point past the end of their
    // arrays.
    wrong.fillStyle0 = 9;
    wrong.lineStyle = 7;
    dangling.records.push_back(wrong);
    dangling.records.push_back(swf::ShapeRecord::line(1000, 1000));
    movie.addTag(swf::Tag{.code = 32, .body = swf::DefineShape{1, {0, 3000, 0, 1000}, dangling}});
    movie.addTag(swf::Tag{.code = 32, .body = swf::DefineShape{2, {}, swf::Shape{}}}); // empty
    // 0x7FFFFFFF is the largest 16.16 value, a scale of just under 32768.
    swf::Matrix huge;
    huge.scaleX = huge.scaleY = 0x7FFFFFFF;
    huge.hasScale = true;
    movie.place({.depth = 1, .characterId = 1});
    movie.place({.depth = 2, .characterId = 2});
    movie.place({.depth = 3, .characterId = 1, .name = "huge", .matrix = huge});
    movie.showFrame();
    // The script's scale then pushes the copy's width beyond anything drawable. At a merely large
    // scale the red square would grow from the origin over the whole stage, so the white probe at
    // (150, 25) also shows that this copy paints nothing there.
    const auto s = snapshot(movie.build(), {}, {200, 100}, Qt::white,
                            [](Player& p) { p.resolvePath("huge")->setXScale(1e300); });
    expectPixels(s.image, {{25, 25, kRed, "closed for filling"},
                           {150, 25, kWhite, "nothing for bad styles"}});
}

TEST(RenderSnapshot, ScriptDrawnOutlinesLieOverTheirOwnFillAndUnderLaterFills) {
    // Each rectangle as a component draws it: pen first, then the fill, then the four sides.
    auto outlined = [](Graphics& g, double x, Rgba line, Rgba fill) {
        // Script drawing uses pixels, not twips. A pen of 4 is centred on the path and so reaches
        // 2 pixels to either side.
        g.lineStyle(4, line);
        g.beginFill(fill);
        g.moveTo(x, 20);
        g.lineTo(x + 60, 20);
        g.lineTo(x + 60, 80);
        g.lineTo(x, 80);
        g.lineTo(x, 20);
        g.endFill();
    };
    auto movie = stage();
    movie.showFrame();
    const auto s = snapshot(movie.build(), {}, {200, 100}, Qt::white, [&](Player& p) {
        Graphics& g = p.root()->graphics();
        outlined(g, 20, {0, 0, 255, 255}, {255, 0, 0, 255});
        // The first rectangle spans x 20 to 80 and this one 70 to 130. Its fill therefore hides
        // the first one's right stroke at 78 to 82, while its own left stroke at 68 to 72 stays on
        // top.
        outlined(g, 70, {0, 0, 255, 255}, {0, 255, 0, 255}); // overlaps the first one's right side
    });
    expectPixels(s.image, {{50, 50, kRed, "first fill"},
                           {21, 50, kBlue, "its outline over the fill's inner edge"},
                           {50, 21, kBlue, "on every side"},
                           {80, 50, kGreen, "the later fill covers the earlier outline"},
                           {71, 50, kBlue, "the later outline"}});
}

// A script's mask clips what it masks from wherever it sits (here in a moved sibling branch),
// is not drawn itself, and, once unpaired, draws as any clip again.
TEST(RenderSnapshot, ScriptMasksClipFromAnotherBranchAndHideThemselves) {
    // Draws three sides only; endFill closes the figure with the fourth.
    auto square = [](Graphics& g, Rgba fill, double x, double y, double size) {
        g.beginFill(fill);
        g.moveTo(x, y);
        g.lineTo(x + size, y);
        g.lineTo(x + size, y + size);
        g.lineTo(x, y + size);
        g.endFill();
    };
    auto movie = stage();
    movie.showFrame();
    // Builds the same scene both times. When unpairing is asked for, the mask is set and then
    // taken away, so the second picture tests the release and not just a clip that never had a
    // mask.
    auto masked = [&](bool unpairAfterwards) {
        return snapshot(movie.build(), {}, {200, 100}, Qt::white, [&](Player& p) {
            MovieClip* shown = p.root()->createEmptyMovieClip("shown", 1);
            square(shown->graphics(), {255, 0, 0, 255}, 0, 0, 100);
            MovieClip* holder = p.root()->createEmptyMovieClip("holder", 2);
            // Moves the mask's parent, not the mask: its own 10 to 50 becomes 110 to 150 on the
            // stage. Clipping with the mask's local coordinates would let red show at 10 to 50.
            holder->setX(100);
            MovieClip* mask = holder->createEmptyMovieClip("mask", 1);
            square(mask->graphics(), {0, 0, 255, 255}, 10, 10, 40);
            shown->setMask(mask);
            if (unpairAfterwards) shown->setMask(nullptr);
        });
    };
    // The fill covers 0..100 across and the mask 110..150: nothing of either shows.
    const auto apart = masked(false);
    // The whole picture is counted instead of probed, because neither colour may show anywhere.
    int red = 0, blue = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = apart.image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60) ++red;
            if (c.blue() > 200 && c.red() < 60) ++blue;
        }
    EXPECT_EQ(red, 0);
    EXPECT_EQ(blue, 0);
    expectPixels(masked(true).image,
                 {{50, 30, kRed, "unmasked"}, {130, 30, kBlue, "a plain clip again"}});
}

// The same mask over the fill it overlaps: only the overlap shows.
TEST(RenderSnapshot, ScriptMasksShowOnlyTheOverlap) {
    auto movie = stage();
    movie.showFrame();
    const auto s = snapshot(movie.build(), {}, {200, 100}, Qt::white, [](Player& p) {
        MovieClip* shown = p.root()->createEmptyMovieClip("shown", 1);
        // Fills the entire stage, so any white in the picture is the mask's work.
        Graphics& g = shown->graphics();
        g.beginFill({255, 0, 0, 255});
        g.moveTo(0, 0);
        g.lineTo(200, 0);
        g.lineTo(200, 100);
        g.lineTo(0, 100);
        g.endFill();
        MovieClip* holder = p.root()->createEmptyMovieClip("holder", 2);
        // The holder's offset puts the 40 by 40 mask at x 50 to 90 and y 20 to 60. The four
        // outside probes each lie 5 pixels beyond one side.
        holder->setX(50);
        holder->setY(20);
        MovieClip* mask = holder->createEmptyMovieClip("mask", 1);
        Graphics& m = mask->graphics();
        m.beginFill({0, 0, 255, 255});
        m.moveTo(0, 0);
        m.lineTo(40, 0);
        m.lineTo(40, 40);
        m.lineTo(0, 40);
        m.endFill();
        mask->setVisible(false); // a hidden mask still masks
        shown->setMask(mask);
    });
    expectPixels(s.image, {{70, 40, kRed, "inside the mask"},
                           {45, 40, kWhite, "left of it"},
                           {95, 40, kWhite, "right of it"},
                           {70, 15, kWhite, "above it"},
                           {70, 65, kWhite, "below it"}});
}

TEST(RenderFrameCache, AnIdleMovieIsRenderedOnceAndThenOnlyBlitted) {
    Player player;
    ASSERT_TRUE(player.load(std::make_shared<const swf::Movie>(fullStageRed())).ok());
    render::FrameCache cache;
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (int i = 0; i < 5; ++i) {
        // Advancing a movie in which nothing changes must not count as a change: five frames and
        // five paints, one rendering.
        player.advanceFrame();
        cache.paint(painter, player, {}, target.size());
    }
    EXPECT_EQ(cache.renderCount(), 1);
    // Moving an object makes the stored picture stale, so the next paint renders again.
    player.root()->children().front()->setX(10);
    cache.paint(painter, player, {}, target.size());
    EXPECT_EQ(cache.renderCount(), 2);
    // The movie is unchanged here, but the stored picture has the wrong size for this view.
    cache.paint(painter, player, {}, QSize(100, 50));
    EXPECT_EQ(cache.renderCount(), 3);
}

TEST(RenderStageView, ScaleModesMapTheStageIntoTheView) {
    const display::Rect stage{0, 0, 11000, 8000}; // 550 by 400
    // ShowAll into 860 by 531: height limits, scale 531/400, centred across.
    const double s = 531.0 / 400;
    QTransform t = render::stageToView(stage, {}, {}, QSizeF(860, 531));
    EXPECT_NEAR(t.map(QPointF(0, 0)).x(), (860 - 550 * s) / 2, 1e-9);
    EXPECT_NEAR(t.map(QPointF(550, 400)).y(), 531, 1e-9);
    t = render::stageToView(stage, {display::ScaleMode::ExactFit, {}}, {}, QSizeF(840, 447));
    EXPECT_NEAR(t.map(QPointF(550, 400)).x(), 840, 1e-9);
    EXPECT_NEAR(t.map(QPointF(550, 400)).y(), 447, 1e-9);
    // Aligned to the bottom right, the stage's last corner meets the view's last corner and the
    // spare room goes above and to the left.
    t = render::stageToView(stage, {display::ScaleMode::NoScale, display::stageAlignNamed("BR")},
                            {}, QSizeF(860, 531));
    EXPECT_NEAR(t.map(QPointF(550, 400)).x(), 860, 1e-9);
    EXPECT_NEAR(t.map(QPointF(550, 400)).y(), 531, 1e-9);
    // Unscaled and kept to the top left, a stage pixel is a view pixel from the corner on,
    // whatever room the view has (a movie laying itself out over the view relies on this).
    t = render::stageToView(stage, {display::ScaleMode::NoScale, display::stageAlignNamed("lt")},
                            {}, QSizeF(300, 900));
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(t.map(QPointF(550, 400)), QPointF(550, 400));
    // "T" alone centres across: the room left over (here missing) splits on both sides.
    t = render::stageToView(stage, {display::ScaleMode::NoScale, display::stageAlignNamed("T")},
                            {}, QSizeF(450, 900));
    // The view is 100 pixels narrower than the stage: (450 - 550) / 2 = -50.
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(-50, 0));
    // The larger scale wins, 860 / 550: the width fits exactly and the height grows to about 625.
    // The 94 pixels too many are cut equally, so the stage's top lies about 47 above the view.
    t = render::stageToView(stage, {display::ScaleMode::NoBorder, {}}, {}, QSizeF(860, 531));
    EXPECT_NEAR(t.map(QPointF(0, 0)).x(), 0, 1e-9);
    EXPECT_LT(t.map(QPointF(0, 0)).y(), 0);
    // An empty view or stage maps without dividing by zero.
    t = render::stageToView(display::Rect{}, {}, {}, QSizeF(0, 0));
    EXPECT_TRUE(std::isfinite(t.m11()));
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs an application object for fonts and text drawing, so it is made before the first
    // test and outlives the last one.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
