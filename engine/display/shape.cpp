/*
 * Decides whether a point hits a vector shape, and produces the in-between outlines of morphing
 * shapes. A plain shape tests against a definition made beforehand. A morph first blends its start
 * and end styles and edges for its present ratio, has buildShape turn the result into the same
 * kind of definition, and keeps that until the ratio changes. Both then go through one hit test,
 * which works in the shape's own coordinates, in twips.
 */
#include "engine/display/shape.h"

#include "engine/display/shape_builder.h"
#include "swf/tags.h"

#include <QPainterPathStroker>
#include <cmath>

namespace display {

// Stops at the first fill or stroke that covers the point. Empty bounds are not used to reject
// anything; the paths themselves then decide.
bool shapeContains(const ShapeDefinition& shape, Point local) {
    if (!shape.bounds.empty() && !shape.bounds.contains(local)) {
        // Strokes may reach a little outside the declared bounds; fills never do.
        bool hasStrokes = false;
        for (const auto& layer : shape.layers)
            hasStrokes = hasStrokes || !layer.strokes.empty();
        if (!hasStrokes) return false;
    }
    const QPointF p(local.x, local.y);
    for (const auto& layer : shape.layers) {
        for (const auto& fill : layer.fills)
            if (fill.path.contains(p)) return true;
        for (const auto& stroke : layer.strokes) {
            QPainterPathStroker stroker;
            // A path has no thickness, so the stroke is widened into an outline that can contain a
            // point. The width is at least one pixel, so hairlines can still be hit, up to half a
            // pixel to either side.
            stroker.setWidth(std::max(stroke.style.width, kTwipsPerPixel));
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            if (stroker.createStroke(stroke.path).contains(p)) return true;
        }
    }
    return false;
}

// The definition is shared and read-only. It must not be null, as the hit test dereferences it
// unchecked.
Shape::Shape(Player& player, std::uint16_t characterId,
             std::shared_ptr<const ShapeDefinition> definition)
    : DisplayObject(ObjectKind::Shape, player, characterId)
    , m_definition(std::move(definition)) {}

bool Shape::hitTestLocal(Point local) const {
    return shapeContains(*m_definition, local);
}

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Rounds to nearest with halves away from zero: from 10 to 15 at t = 0.5 gives 12.5, stored as 13.
std::int32_t lerpInt(std::int32_t a, std::int32_t b, double t) {
    return static_cast<std::int32_t>(std::lround(lerp(a, b, t)));
}

// With t between 0 and 1 each channel stays between its two ends, so the narrowing to eight bits
// cannot wrap.
swf::Rgba lerpColor(const swf::Rgba& a, const swf::Rgba& b, double t) {
    auto c = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(lerp(x, y, t)));
    };
    return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), c(a.a, b.a)};
}

// Blends each entry on its own instead of splitting out an angle, so a scaleX going from s to -s
// passes through 0 at the middle.
swf::Matrix lerpMatrix(const swf::Matrix& a, const swf::Matrix& b, double t) {
    swf::Matrix m;
    m.scaleX = lerpInt(a.scaleX, b.scaleX, t);
    m.scaleY = lerpInt(a.scaleY, b.scaleY, t);
    m.rotateSkew0 = lerpInt(a.rotateSkew0, b.rotateSkew0, t);
    m.rotateSkew1 = lerpInt(a.rotateSkew1, b.rotateSkew1, t);
    m.translateX = lerpInt(a.translateX, b.translateX, t);
    m.translateY = lerpInt(a.translateY, b.translateY, t);
    return m;
}

// Holds no starting point: that is the pen, which is the anchor of the segment before.
struct Segment {
    double controlX, controlY, anchorX, anchorY; // absolute
};

// A curve's control is relative to the pen and its anchor to the control: from pen (100, 100),
// offsets (20, 0) and (10, 30) give control (120, 100) and anchor (130, 130). A straight edge gets
// its midpoint as control, which draws the same line; dividing by 2.0 keeps half twips.
Segment absoluteSegment(const swf::ShapeRecord& r, double penX, double penY) {
    if (r.type == swf::ShapeRecordType::CurvedEdge)
        return {penX + r.x, penY + r.y, penX + r.x + r.anchorX, penY + r.y + r.anchorY};
    return {penX + r.x / 2.0, penY + r.y / 2.0, penX + r.x, penY + r.y};
}

// The shape between the start and end edges at `t`; edges pair up in order, straight edges
// taken as curves with a middle control point where the other side curves.
swf::Shape interpolate(const swf::DefineMorphShape& morph, double t) {
    swf::Shape out;
    for (const auto& f : morph.fills) {
        swf::FillStyle fill;
        fill.type = f.type;
        fill.color = lerpColor(f.startColor, f.endColor, t);
        fill.matrix = lerpMatrix(f.startMatrix, f.endMatrix, t);
        for (const auto& g : f.gradient)
            fill.gradient.records.push_back(
                {static_cast<std::uint8_t>(std::lround(lerp(g.startRatio, g.endRatio, t))),
                 lerpColor(g.startColor, g.endColor, t)});
        fill.bitmapId = f.bitmapId;
        out.styles.fills.push_back(std::move(fill));
    }
    for (const auto& l : morph.lines)
        out.styles.lines.push_back(
            {static_cast<std::uint16_t>(std::lround(lerp(l.startWidth, l.endWidth, t))),
             lerpColor(l.startColor, l.endColor, t)});

    const auto& start = morph.startEdges.records;
    const auto& end = morph.endEdges.records;
    // Next unread end record. It moves separately from the loop over the start records, since
    // style changes need not stand at the same places in both lists.
    std::size_t j = 0;
    // Each side keeps its own absolute pen, because edge records hold only offsets from the point
    // before.
    double startX = 0, startY = 0, endX = 0, endY = 0;
    std::int32_t penX = 0, penY = 0; // the interpolated pen, as written
    // Only the moves of the end side's style changes are used; the style selection in the result
    // comes from the start records.
    auto skipEndStyleChanges = [&] {
        while (j < end.size() && end[j].type == swf::ShapeRecordType::StyleChange) {
            if (end[j].has(swf::MoveTo)) {
                endX = end[j].x;
                endY = end[j].y;
            }
            ++j;
        }
    };
    for (const auto& r : start) {
        if (r.type == swf::ShapeRecordType::StyleChange) {
            swf::ShapeRecord change = r;
            // The result's styles are the blended lists filled above, so a copied record must not
            // announce lists of its own.
            change.flags &= ~swf::NewStyles;
            if (r.has(swf::MoveTo)) {
                startX = r.x;
                startY = r.y;
                // A start move pairs with an end move only if that is the next end record;
                // otherwise the end pen stays where it was. Moves to x = 100 and x = 200 give 125
                // at t = 0.25.
                if (j < end.size() && end[j].type == swf::ShapeRecordType::StyleChange &&
                    end[j].has(swf::MoveTo)) {
                    endX = end[j].x;
                    endY = end[j].y;
                    ++j;
                }
                change.x = penX = lerpInt(std::int32_t(startX), std::int32_t(endX), t);
                change.y = penY = lerpInt(std::int32_t(startY), std::int32_t(endY), t);
            }
            out.records.push_back(change);
            continue;
        }
        // Has to run before end[j] is read as an edge, and before endX and endY are used, since a
        // skipped move changes them.
        skipEndStyleChanges();
        const Segment s = absoluteSegment(r, startX, startY);
        // When the end side has run out of edges, the start edge is paired with itself and keeps
        // its form at every t.
        Segment e = s;
        if (j < end.size()) e = absoluteSegment(end[j++], endX, endY);
        startX = s.anchorX;
        startY = s.anchorY;
        endX = e.anchorX;
        endY = e.anchorY;
        // Absolute points are rounded first and offsets taken between the rounded points, so
        // errors do not add up along the outline. Anchors at 10.4, 20.8 and 31.2 become 10, 21 and
        // 31, whereas rounding each step of 10.4 would end at 30.
        const std::int32_t cx = std::int32_t(std::lround(lerp(s.controlX, e.controlX, t)));
        const std::int32_t cy = std::int32_t(std::lround(lerp(s.controlY, e.controlY, t)));
        const std::int32_t ax = std::int32_t(std::lround(lerp(s.anchorX, e.anchorX, t)));
        const std::int32_t ay = std::int32_t(std::lround(lerp(s.anchorY, e.anchorY, t)));
        out.records.push_back(swf::ShapeRecord::curve(cx - penX, cy - penY, ax - cx, ay - cy));
        penX = ax;
        penY = ay;
    }
    return out;
}

} // namespace

MorphShape::MorphShape(Player& player, std::uint16_t characterId,
                       std::shared_ptr<const MorphShapeDefinition> definition)
    : DisplayObject(ObjectKind::MorphShape, player, characterId)
    , m_definition(std::move(definition)) {}

// Rebuilds only when the ratio differs from the one last built. The returned reference is to the
// cached member, so a later call after a ratio change overwrites what it refers to.
const ShapeDefinition& MorphShape::current() const {
    if (m_currentRatio == ratio()) return m_current;
    m_currentRatio = ratio();
    // Ratio 0 is the start shape and 65535 the end shape.
    const double t = ratio() / 65535.0;
    const Rect& a = m_definition->startBounds;
    const Rect& b = m_definition->endBounds;
    const Rect bounds{lerp(a.xMin, b.xMin, t), lerp(a.yMin, b.yMin, t), lerp(a.xMax, b.xMax, t),
                      lerp(a.yMax, b.yMax, t)};
    // With no morph data there are bounds but no layers, so nothing can be hit.
    if (!m_definition->source) {
        m_current = ShapeDefinition{bounds, {}};
        return m_current;
    }
    const auto& bitmaps = m_definition->bitmaps;
    // A bitmap id not in the definition's table resolves to null instead of being inserted or
    // failing.
    m_current = buildShape(interpolate(*m_definition->source, t), bounds, [&](std::uint16_t id) {
        auto it = bitmaps.find(id);
        return it == bitmaps.end() ? nullptr : it->second;
    });
    return m_current;
}

// Tests the outline at the present ratio, so the area that can be hit follows the morph; the first
// test after a ratio change may pay for the rebuild.
bool MorphShape::hitTestLocal(Point local) const {
    return shapeContains(current(), local);
}

} // namespace display
