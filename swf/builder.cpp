/*
 * Collects drawing calls, characters and control tags and turns them into a movie. A ShapeBuilder
 * turns absolute points into delta records from a running pen, holding style changes back until
 * the next move or edge. A TimelineBuilder appends tags in call order; MovieBuilder adds a header
 * and definitions, each of which takes the next id. Call order is therefore tag order, and a font
 * has to be defined before a text that uses it, because the text is laid out from metrics saved by
 * defineFont. build() assembles a copy, which write() hands to the movie writer.
 */
#include "swf/builder.h"

#include "swf/writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <zlib.h>

namespace swf {
namespace {

// Edge deltas are at most 17-bit signed values.
constexpr std::int32_t maxEdgeDelta = 65535;

// The caller has to pair the code with the right kind of body; nothing here compares the two.
Tag makeTag(TagCode code, TagBody body) {
    Tag tag;
    tag.code = static_cast<std::uint16_t>(code);
    tag.body = std::move(body);
    return tag;
}

void unite(std::optional<Rect>& extent, const Rect& rect) {
    // The first rectangle is taken whole. Starting from a zero Rect instead would pull the origin
    // into the extent of a shape that lies far from it.
    if (!extent) {
        extent = rect;
        return;
    }
    extent->xMin = std::min(extent->xMin, rect.xMin);
    extent->xMax = std::max(extent->xMax, rect.xMax);
    extent->yMin = std::min(extent->yMin, rect.yMin);
    extent->yMax = std::max(extent->yMax, rect.yMax);
}

} // namespace

// --- ShapeBuilder ------------------------------------------------------------------------------

std::uint16_t ShapeBuilder::addSolidFill(Rgba color) {
    FillStyle style;
    style.color = color;
    m_styles.fills.push_back(style);
    // The size after the push is the 1-based index, which leaves 0 free to mean no fill. Solid,
    // gradient and bitmap fills share this one numbering; line styles have their own.
    return static_cast<std::uint16_t>(m_styles.fills.size());
}

std::uint16_t ShapeBuilder::addLinearGradient(const Matrix& matrix,
                                              std::vector<GradientRecord> stops) {
    FillStyle style;
    style.type = FillStyleType::LinearGradient;
    style.matrix = matrix;
    style.gradient.records = std::move(stops);
    m_styles.fills.push_back(std::move(style));
    return static_cast<std::uint16_t>(m_styles.fills.size());
}

std::uint16_t ShapeBuilder::addRadialGradient(const Matrix& matrix,
                                              std::vector<GradientRecord> stops) {
    FillStyle style;
    style.type = FillStyleType::RadialGradient;
    style.matrix = matrix;
    style.gradient.records = std::move(stops);
    m_styles.fills.push_back(std::move(style));
    return static_cast<std::uint16_t>(m_styles.fills.size());
}

std::uint16_t ShapeBuilder::addBitmapFill(std::uint16_t bitmapId, const Matrix& matrix,
                                          FillStyleType type) {
    FillStyle style;
    style.type = type;
    style.bitmapId = bitmapId;
    style.matrix = matrix;
    m_styles.fills.push_back(style);
    return static_cast<std::uint16_t>(m_styles.fills.size());
}

std::uint16_t ShapeBuilder::addLineStyle(std::uint16_t width, Rgba color) {
    m_styles.lines.push_back(LineStyle{width, color});
    return static_cast<std::uint16_t>(m_styles.lines.size());
}

ShapeBuilder& ShapeBuilder::setFill0(std::uint16_t index) {
    m_fill0 = index;
    return *this;
}

ShapeBuilder& ShapeBuilder::setFill1(std::uint16_t index) {
    m_fill1 = index;
    return *this;
}

ShapeBuilder& ShapeBuilder::setLine(std::uint16_t index) {
    m_line = index;
    return *this;
}

void ShapeBuilder::flushStyleChange(bool withMove) {
    // These test whether a value is pending, not what it is, so a pending 0, which switches a
    // style off, still gets its record. With nothing pending, edges follow one another without a
    // record between them.
    if (!withMove && !m_fill0 && !m_fill1 && !m_line) return;
    ShapeRecord record;
    record.type = ShapeRecordType::StyleChange;
    if (withMove) {
        // The move is stored as the absolute pen position, unlike edges, which are stored as
        // deltas. moveTo has to set the pen before it calls this.
        record.flags |= MoveTo;
        record.x = m_penX;
        record.y = m_penY;
    }
    if (m_fill0) record.flags |= FillStyle0Change, record.fillStyle0 = *m_fill0;
    if (m_fill1) record.flags |= FillStyle1Change, record.fillStyle1 = *m_fill1;
    if (m_line) record.flags |= LineStyleChange, record.lineStyle = *m_line;
    // Cleared once written: later edges keep the style in force, and a new record comes only after
    // another set call or a move.
    m_fill0.reset();
    m_fill1.reset();
    m_line.reset();
    m_records.push_back(record);
}

void ShapeBuilder::include(std::int32_t x, std::int32_t y) {
    unite(m_extent, Rect{x, x, y, y});
}

ShapeBuilder& ShapeBuilder::moveTo(std::int32_t x, std::int32_t y) {
    m_penX = x;
    m_penY = y;
    // A move is recorded even if no style is pending, and any pending styles go into the same
    // record.
    flushStyleChange(true);
    include(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::lineTo(std::int32_t x, std::int32_t y) {
    flushStyleChange(false);
    // Without a moveTo the path starts at the pen's initial (0, 0), which no call has added to the
    // extent yet.
    if (!m_extent) include(m_penX, m_penY);
    // 64-bit, since the difference of two 32-bit coordinates, and its product with i below, can
    // overflow 32 bits.
    std::int64_t dx = std::int64_t(x) - m_penX, dy = std::int64_t(y) - m_penY;
    // Long lines go in pieces, since one edge can move at most 65535 twips on each axis.
    std::int64_t pieces = std::max<std::int64_t>(
        1, (std::max(std::llabs(dx), std::llabs(dy)) + maxEdgeDelta - 1) / maxEdgeDelta);
    // Each end point is computed from the fixed start rather than from the last piece, so rounding
    // does not add up and the last one lands exactly on (x, y). A dx of 100000 gives (100000 +
    // 65534) / 65535 = 2 pieces of 50000. The minimum of 1 keeps the division valid for a line of
    // no length.
    std::int32_t startX = m_penX, startY = m_penY;
    for (std::int64_t i = 1; i <= pieces; ++i) {
        auto nextX = static_cast<std::int32_t>(startX + dx * i / pieces);
        auto nextY = static_cast<std::int32_t>(startY + dy * i / pieces);
        m_records.push_back(ShapeRecord::line(nextX - m_penX, nextY - m_penY));
        m_penX = nextX;
        m_penY = nextY;
    }
    include(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::curveTo(std::int32_t controlX, std::int32_t controlY, std::int32_t x,
                                    std::int32_t y) {
    flushStyleChange(false);
    if (!m_extent) include(m_penX, m_penY);
    // A quadratic curve stays within the triangle of its three points, so including the control
    // point covers the curve, though the box may be larger than needed.
    include(controlX, controlY);
    include(x, y);
    addCurve(m_penX, m_penY, controlX, controlY, x, y);
    m_penX = x;
    m_penY = y;
    return *this;
}

void ShapeBuilder::addCurve(std::int64_t x0, std::int64_t y0, std::int64_t cx, std::int64_t cy,
                            std::int64_t x1, std::int64_t y1) {
    // The negative side reaches one further, to -65536, as in any two's complement range. The
    // deltas tested are the ones stored: start to control point, then control point to end.
    auto fits = [](std::int64_t d) { return d >= -maxEdgeDelta - 1 && d <= maxEdgeDelta; };
    if (fits(cx - x0) && fits(cy - y0) && fits(x1 - cx) && fits(y1 - cy)) {
        m_records.push_back(ShapeRecord::curve(
            static_cast<std::int32_t>(cx - x0), static_cast<std::int32_t>(cy - y0),
            static_cast<std::int32_t>(x1 - cx), static_cast<std::int32_t>(y1 - cy)));
        return;
    }
    // Too long for one record: split in the middle (de Casteljau), each half is half as long.
    std::int64_t ax = (x0 + cx) / 2, ay = (y0 + cy) / 2, bx = (cx + x1) / 2, by = (cy + y1) / 2;
    // Both halves use this point, so the curve has no gap there even when the division rounds. For
    // x values 0, 100000 and 200000, ax is 50000, bx 150000 and mx 100000: every x delta is now
    // 50000 and fits. The recursion goes in path order, which the delta records depend on.
    std::int64_t mx = (ax + bx) / 2, my = (ay + by) / 2;
    addCurve(x0, y0, ax, ay, mx, my);
    addCurve(mx, my, bx, by, x1, y1);
}

ShapeBuilder& ShapeBuilder::rectangle(std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height) {
    // The move flushes pending styles, so they apply to all four sides; the last line returns to
    // the start and closes the path.
    moveTo(x, y);
    lineTo(x + width, y);
    lineTo(x + width, y + height);
    lineTo(x, y + height);
    return lineTo(x, y);
}

Matrix ShapeBuilder::gradientBox(const Rect& box) {
    // The gradient square is 32768 units wide and centered on the origin, hence a scale by size
    // and a shift to the middle. For x from 0 to 2000 its edge at 16384 lands 16384 * 2000 / 32768
    // = 1000 from the center 1000, that is at 2000.
    double width = box.xMax - box.xMin, height = box.yMax - box.yMin;
    return Matrix::scaling(width / 32768.0, height / 32768.0, (box.xMin + box.xMax) / 2,
                           (box.yMin + box.yMax) / 2);
}

Shape ShapeBuilder::shape() const {
    // Copies, so drawing can go on afterwards. A style set after the last move or edge is still
    // pending and is not among the records.
    Shape shape;
    shape.styles = m_styles;
    shape.records = m_records;
    return shape;
}

Rect ShapeBuilder::bounds() const {
    Rect rect = m_extent.value_or(Rect{});
    std::int32_t half = 0;
    // Takes in every line style that was added, whether or not a record selects it. Without any
    // points the result is a zero rectangle widened in the same way.
    for (const auto& line : m_styles.lines)
        half = std::max<std::int32_t>(half, line.width / 2);
    rect.xMin -= half, rect.yMin -= half, rect.xMax += half, rect.yMax += half;
    return rect;
}

bool ShapeBuilder::usesAlpha() const {
    for (const auto& fill : m_styles.fills) {
        // The color counts for solid fills only, as the other types do not paint with it.
        // Gradients are judged by their stops; a bitmap's own transparency is not considered.
        if (fill.type == FillStyleType::Solid && fill.color.a != 255) return true;
        for (const auto& stop : fill.gradient.records)
            if (stop.color.a != 255) return true;
    }
    for (const auto& line : m_styles.lines)
        if (line.color.a != 255) return true;
    return false;
}

// --- TimelineBuilder ---------------------------------------------------------------------------

TimelineBuilder& TimelineBuilder::place(const Placement& placement) {
    PlaceObject2 place;
    place.depth = placement.depth;
    place.move = placement.move;
    place.characterId = placement.characterId;
    place.matrix = placement.matrix;
    place.colorTransform = placement.colorTransform;
    place.ratio = placement.ratio;
    place.name = placement.name;
    place.clipDepth = placement.clipDepth;
    // clipActions stays unset when there are no records. Otherwise allEvents is the union of the
    // events in them, so it is derived here and need not be supplied.
    if (!placement.clipActions.empty()) {
        ClipActions actions;
        actions.records = placement.clipActions;
        for (const auto& record : actions.records)
            actions.allEvents |= record.events;
        place.clipActions = std::move(actions);
    }
    return addTag(makeTag(TagCode::PlaceObject2, std::move(place)));
}

TimelineBuilder& TimelineBuilder::remove(std::uint16_t depth) {
    return addTag(makeTag(TagCode::RemoveObject2, RemoveObject2{depth}));
}

TimelineBuilder& TimelineBuilder::doAction(std::vector<std::uint8_t> actions) {
    return addTag(makeTag(TagCode::DoAction, DoAction{std::move(actions)}));
}

TimelineBuilder& TimelineBuilder::frameLabel(std::string name) {
    return addTag(makeTag(TagCode::FrameLabel, FrameLabel{std::move(name), false}));
}

TimelineBuilder& TimelineBuilder::showFrame() {
    // Frames are counted here and nowhere else. A ShowFrame passed to addTag directly would be
    // missing from frameCount(), and so from the sprite or movie header.
    ++m_frames;
    return addTag(makeTag(TagCode::ShowFrame, Empty{}));
}

TimelineBuilder& TimelineBuilder::addTag(Tag tag) {
    m_tags.push_back(std::move(tag));
    return *this;
}

// --- MovieBuilder ------------------------------------------------------------------------------

MovieBuilder::MovieBuilder(std::uint8_t version, Rect frameSize, double framesPerSecond) {
    m_header.version = version;
    m_header.frameSize = frameSize;
    // Players up to version 7 ignore the fraction byte; keep it 0 there.
    m_header.frameRate = version <= 7
                             ? static_cast<std::uint16_t>(std::lround(framesPerSecond) << 8)
                             : static_cast<std::uint16_t>(std::lround(framesPerSecond * 256));
}

MovieBuilder& MovieBuilder::setBackgroundColor(Rgba color) {
    color.a = 255;
    addTag(makeTag(TagCode::SetBackgroundColor, SetBackgroundColor{color}));
    // Returns *this rather than the result of addTag, which is a TimelineBuilder& and would end a
    // chain of MovieBuilder calls. For the same reason such calls cannot follow place() or
    // showFrame() in one chain.
    return *this;
}

// Gives out the id and moves on to the next. The body must already carry m_nextId as its id, so
// each caller stores it first and must not define anything else in between.
std::uint16_t MovieBuilder::define(std::uint16_t code, TagBody body) {
    Tag tag;
    tag.code = code;
    tag.body = std::move(body);
    addTag(std::move(tag));
    return m_nextId++;
}

std::uint16_t MovieBuilder::defineShape(const ShapeBuilder& shape, int version) {
    // With the default version 0, usesAlpha() chooses between DefineShape3 and DefineShape2.
    TagCode code = version == 1                        ? TagCode::DefineShape
                   : version == 2                      ? TagCode::DefineShape2
                   : version == 3 || shape.usesAlpha() ? TagCode::DefineShape3
                                                       : TagCode::DefineShape2;
    DefineShape tag;
    tag.id = m_nextId;
    tag.bounds = shape.bounds();
    tag.shape = shape.shape();
    return define(static_cast<std::uint16_t>(code), std::move(tag));
}

std::uint16_t MovieBuilder::defineFont(const FontSpec& font) {
    // Sorted in a copy, as the spec is const. defineText finds characters by binary search, which
    // needs ascending codes, and a glyph's place in this order is the index that text records
    // store.
    std::vector<Glyph> glyphs = font.glyphs;
    std::sort(glyphs.begin(), glyphs.end(),
              [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
    DefineFont2 tag;
    tag.id = m_nextId;
    tag.flags = FontWideCodes | (font.bold ? FontBold : 0) | (font.italic ? FontItalic : 0);
    tag.language = 1; // Latin
    tag.name = font.name;
    FontLayout layout;
    layout.ascent = font.ascent;
    layout.descent = font.descent;
    layout.leading = font.leading;
    layout.kerning = font.kerning;
    FontMetrics metrics;
    metrics.ascent = font.ascent;
    metrics.descent = font.descent;
    // Outlines, codes, advances and bounds are parallel lists: one index must mean the same glyph
    // in all of them, so they are filled together.
    for (const auto& glyph : glyphs) {
        tag.glyphs.push_back(glyph.outline);
        tag.codes.push_back(glyph.code);
        layout.advances.push_back(glyph.advance);
        layout.bounds.push_back(glyph.bounds);
    }
    // The metrics have to be copied before layout and tag are moved away below. They are kept
    // under the id that define() is about to return.
    metrics.codes = tag.codes;
    metrics.advances = layout.advances;
    metrics.bounds = layout.bounds;
    tag.layout = std::move(layout);
    m_fonts[m_nextId] = std::move(metrics);
    return define(static_cast<std::uint16_t>(TagCode::DefineFont2), std::move(tag));
}

std::uint16_t MovieBuilder::defineText(const std::vector<TextRun>& runs, const Matrix& matrix) {
    DefineText tag;
    tag.id = m_nextId;
    tag.matrix = matrix;
    std::optional<Rect> extent;
    for (const auto& run : runs) {
        auto font = m_fonts.find(run.fontId);
        // Glyph measures are in units of a 1024 EM square. At height 240 the scale is 0.234375, so
        // an advance of 600 becomes 140.625 and is rounded to 141.
        double scale = run.height / 1024.0;
        std::int32_t pen = run.x;
        TextRecord record;
        record.fontId = run.fontId;
        record.height = run.height;
        record.color = run.color;
        record.xOffset = run.x;
        record.yOffset = run.y;
        for (char16_t character : run.text) {
            if (font == m_fonts.end()) break;
            const auto& codes = font->second.codes;
            auto found = std::lower_bound(codes.begin(), codes.end(), std::uint16_t(character));
            // lower_bound gives the first code not below the character, which may be a different
            // one. A character that is not in the font is skipped without moving the pen.
            if (found == codes.end() || *found != character) continue;
            auto index = static_cast<std::size_t>(found - codes.begin());
            auto advance =
                static_cast<std::int32_t>(std::lround(font->second.advances[index] * scale));
            const Rect& box = font->second.bounds[index];
            // A glyph with an empty box, such as a space, takes up its advance in width and the
            // font's ascent and descent in height. Real boxes are rounded outward, so that the
            // bounds do not cut into the outline: 50 scaled by 0.234375 is 11.7 and becomes 11 on
            // the left, while 500 gives 117.2 and becomes 118 on the right.
            bool hasBox = box.xMin != box.xMax || box.yMin != box.yMax;
            Rect glyphExtent =
                hasBox ? Rect{pen + std::int32_t(std::floor(box.xMin * scale)),
                              pen + std::int32_t(std::ceil(box.xMax * scale)),
                              run.y + std::int32_t(std::floor(box.yMin * scale)),
                              run.y + std::int32_t(std::ceil(box.yMax * scale))}
                       : Rect{pen, pen + advance,
                              run.y - std::int32_t(std::ceil(font->second.ascent * scale)),
                              run.y + std::int32_t(std::ceil(font->second.descent * scale))};
            unite(extent, glyphExtent);
            // A record holds at most 255 glyphs; the next one goes on from the pen.
            if (record.glyphs.size() == 255) {
                tag.records.push_back(std::move(record));
                record = TextRecord{};
                // Only the x offset is set anew. Font, height, color and baseline carry over from
                // the record before, as text records keep what they do not state.
                record.xOffset = static_cast<std::int16_t>(pen);
            }
            record.glyphs.push_back(GlyphEntry{static_cast<std::uint32_t>(index), advance});
            // Moves by the same rounded advance that the glyph entry stores, so the extent follows
            // the positions a player will use.
            pen += advance;
        }
        tag.records.push_back(std::move(record));
    }
    // Without a single glyph found, the bounds are a zero rectangle.
    tag.bounds = extent.value_or(Rect{});
    return define(static_cast<std::uint16_t>(TagCode::DefineText2), std::move(tag));
}

std::uint16_t MovieBuilder::defineEditText(DefineEditText text) {
    // Replaces whatever id the caller's copy held.
    text.id = m_nextId;
    return define(static_cast<std::uint16_t>(TagCode::DefineEditText), std::move(text));
}

std::uint16_t MovieBuilder::defineSprite(const TimelineBuilder& sprite) {
    DefineSprite tag;
    tag.id = m_nextId;
    tag.frameCount = sprite.frameCount();
    // A copy of the tags, so End is not added to the sprite's builder, which can be extended and
    // defined again. Later changes to it do not reach this definition.
    tag.tags = sprite.tags();
    tag.tags.push_back(makeTag(TagCode::End, Empty{}));
    return define(static_cast<std::uint16_t>(TagCode::DefineSprite), std::move(tag));
}

std::uint16_t MovieBuilder::defineButton(std::vector<ButtonRecord> records,
                                         std::vector<ButtonCondAction> actions, bool trackAsMenu) {
    DefineButton2 tag;
    tag.id = m_nextId;
    tag.flags = trackAsMenu ? 0x01 : 0x00;
    tag.records = std::move(records);
    tag.actions = std::move(actions);
    return define(static_cast<std::uint16_t>(TagCode::DefineButton2), std::move(tag));
}

std::uint16_t MovieBuilder::defineBitmap(std::uint16_t width, std::uint16_t height,
                                         const std::vector<Rgba>& pixels) {
    std::vector<std::uint8_t> argb;
    argb.reserve(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        // A list shorter than width * height is filled up with transparent pixels, and extra
        // pixels are ignored.
        Rgba p = i < pixels.size() ? pixels[i] : Rgba{0, 0, 0, 0};
        auto scale = [&](std::uint8_t c) {
            // Premultiplies with rounding, since 127 is just under half of 255: 200 at alpha 128
            // gives (25600 + 127) / 255 = 100. The product is computed as int, so it does not
            // overflow the byte.
            return static_cast<std::uint8_t>((c * p.a + 127) / 255);
        };
        // Alpha first, the byte order that decodeLossless reads for 32-bit pixels with alpha.
        argb.insert(argb.end(), {p.a, scale(p.r), scale(p.g), scale(p.b)});
    }
    // Enough room for the worst case, in which the data does not shrink. compress2 takes size as
    // the capacity and replaces it with the length written, to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(argb.size()));
    DefineBitsLossless tag;
    tag.id = m_nextId;
    tag.format = LosslessFormat::Rgb32;
    tag.width = width;
    tag.height = height;
    std::vector<std::uint8_t> compressed(size);
    compress2(compressed.data(), &size, argb.data(), static_cast<uLong>(argb.size()), 9);
    compressed.resize(size);
    tag.zlibData = std::move(compressed);
    return define(static_cast<std::uint16_t>(TagCode::DefineBitsLossless2), std::move(tag));
}

MovieBuilder& MovieBuilder::doInitAction(std::uint16_t spriteId,
                                         std::vector<std::uint8_t> actions) {
    addTag(makeTag(TagCode::DoInitAction, DoInitAction{spriteId, std::move(actions)}));
    return *this;
}

MovieBuilder& MovieBuilder::exportAssets(std::uint16_t characterId, std::string name) {
    ExportAssets tag;
    tag.assets.push_back(AssetName{characterId, std::move(name)});
    addTag(makeTag(TagCode::ExportAssets, std::move(tag)));
    return *this;
}

MovieBuilder& MovieBuilder::scriptLimits(std::uint16_t maxRecursionDepth,
                                         std::uint16_t timeoutSeconds) {
    addTag(makeTag(TagCode::ScriptLimits, ScriptLimits{maxRecursionDepth, timeoutSeconds}));
    return *this;
}

MovieBuilder& MovieBuilder::setTabIndex(std::uint16_t depth, std::uint16_t tabIndex) {
    addTag(makeTag(TagCode::SetTabIndex, SetTabIndex{depth, tabIndex}));
    return *this;
}

MovieBuilder& MovieBuilder::protect() {
    addTag(makeTag(TagCode::Protect, Protect{}));
    return *this;
}

Movie MovieBuilder::build() const {
    Movie movie;
    movie.header = m_header;
    // The count and the End tag go into the copy only. The builder stays as it was, so calling
    // build() or write() again, or adding more frames first, does not pile up End tags.
    movie.header.frameCount = frameCount();
    movie.tags = tags();
    movie.tags.push_back(makeTag(TagCode::End, Empty{}));
    return movie;
}

engine::Result<std::vector<std::uint8_t>> MovieBuilder::write() const {
    return writeMovie(build());
}

} // namespace swf
