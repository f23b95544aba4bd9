/*
 * Turns drawing commands into layers of fills and strokes. Segments collect in an open fill path
 * and an open stroke path side by side, and a new line style or the end of a fill flushes them.
 * Strokes drawn inside a fill wait until that fill ends, so that they share its layer. The
 * combined shape is built on demand and cached; calls that add segments, end a fill or clear drop
 * the cache and notify the owner.
 */
#include "engine/display/graphics.h"

#include <algorithm>
#include <cmath>

namespace display {

namespace {
double twips(double pixels) {
    // Non-finite input becomes 0 and huge input is cut at 1e7 pixels; 2.5 pixels give 50 twips.
    return std::isfinite(pixels) ? std::clamp(pixels, -1e7, 1e7) * kTwipsPerPixel : 0;
}
} // namespace

void Graphics::clear() {
    m_layers.clear();
    m_fill.reset();
    m_fillPath = QPainterPath();
    m_fillStrokes.clear();
    m_line.reset();
    m_stroke = QPainterPath();
    m_pen = {};
    m_shapeValid = false;
    m_changed();
}

void Graphics::flushStroke() {
    // Qt counts a path holding just a moveTo as empty, so changing the style without drawing adds
    // no stroke.
    if (m_line && !m_stroke.isEmpty()) {
        if (m_fill) {
            m_fillStrokes.push_back({*m_line, m_stroke});
        } else {
            // Outside a fill the stroke joins the newest layer; a stroke drawn before any fill
            // needs a layer of its own.
            if (m_layers.empty()) m_layers.emplace_back();
            m_layers.back().strokes.push_back({*m_line, m_stroke});
        }
    }
    m_stroke = QPainterPath();
}

void Graphics::flushFill() {
    // A new layer per fill: above everything drawn before it, under its own outline.
    ShapeLayer layer;
    if (m_fill && !m_fillPath.isEmpty()) {
        m_fillPath.closeSubpath();
        m_fillPath.setFillRule(Qt::OddEvenFill);
        layer.fills.push_back({*m_fill, m_fillPath});
    }
    layer.strokes = std::move(m_fillStrokes);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // fill.
    m_fillStrokes.clear();
    if (!layer.fills.empty() || !layer.strokes.empty()) m_layers.push_back(std::move(layer));
    m_fillPath = QPainterPath();
}

void Graphics::lineStyle(std::optional<double> widthPixels, Rgba color) {
    flushStroke();
    if (!widthPixels) {
        m_line.reset();
        return;
    }
    m_line = LineStyle{twips(std::max(0.0, *widthPixels)), color};
    // The flush left an empty path, which would otherwise start at the origin instead of the pen.
    m_stroke.moveTo(m_pen.x, m_pen.y);
}

void Graphics::beginFill(Rgba color) {
    endFill();
    FillStyle fill;
    fill.color = color;
    m_fill = fill;
    m_fillPath.moveTo(m_pen.x, m_pen.y);
}

void Graphics::beginGradientFill(FillStyle::Kind kind, std::vector<GradientStop> stops,
                                 Matrix matrix) {
    endFill();
    // Without stops no fill opens, but the previous one has already ended.
    if (stops.empty()) return;
    FillStyle fill;
    fill.kind = kind;
    fill.stops = std::move(stops);
    fill.matrix = matrix;
    m_fill = fill;
    m_fillPath.moveTo(m_pen.x, m_pen.y);
}

void Graphics::endFill() {
    // The order matters: while m_fill is still set, the pending stroke goes to m_fillStrokes,
    // which flushFill then puts in the fill's layer.
    flushStroke();
    flushFill();
    m_fill.reset();
    if (m_line) m_stroke.moveTo(m_pen.x, m_pen.y);
    m_shapeValid = false;
    m_changed();
}

void Graphics::moveTo(double x, double y) {
    // Moving the pen draws nothing, so the cached shape stays valid and the owner is not notified.
    m_pen = {twips(x), twips(y)};
    if (m_fill) m_fillPath.moveTo(m_pen.x, m_pen.y);
    if (m_line) m_stroke.moveTo(m_pen.x, m_pen.y);
}

void Graphics::lineTo(double x, double y) {
    m_pen = {twips(x), twips(y)};
    if (m_fill) m_fillPath.lineTo(m_pen.x, m_pen.y);
    if (m_line) m_stroke.lineTo(m_pen.x, m_pen.y);
    m_shapeValid = false;
    m_changed();
}

void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    const Point control{twips(controlX), twips(controlY)};
    m_pen = {twips(anchorX), twips(anchorY)};
    if (m_fill) m_fillPath.quadTo(control.x, control.y, m_pen.x, m_pen.y);
    if (m_line) m_stroke.quadTo(control.x, control.y, m_pen.x, m_pen.y);
    m_shapeValid = false;
    m_changed();
}

const ShapeDefinition& Graphics::shape() const {
    if (m_shapeValid) return m_shape;
    // Starting again from the finished layers discards the open layer that an earlier call
    // appended.
    m_shape.layers = m_layers;
    // What is still open shows as drawn so far.
    ShapeLayer open;
    if (m_fill && !m_fillPath.isEmpty()) {
        QPainterPath closed = m_fillPath;
        closed.closeSubpath();
        closed.setFillRule(Qt::OddEvenFill);
        open.fills.push_back({*m_fill, closed});
    }
    open.strokes = m_fillStrokes;
    if (m_line && !m_stroke.isEmpty()) open.strokes.push_back({*m_line, m_stroke});
    if (!open.fills.empty() || !open.strokes.empty()) m_shape.layers.push_back(std::move(open));
    Rect bounds;
    for (const auto& layer : m_shape.layers) {
        for (const auto& fill : layer.fills) {
            const QRectF r = fill.path.boundingRect();
            bounds = bounds.united({r.left(), r.top(), r.right(), r.bottom()});
        }
        for (const auto& stroke : layer.strokes) {
            const QRectF r = stroke.path.boundingRect();
            // A stroke reaches half its width past its path: a 2 pixel line, 40 twips, adds 20 on
            // each side.
            const double half = stroke.style.width / 2;
            bounds = bounds.united(
                {r.left() - half, r.top() - half, r.right() + half, r.bottom() + half});
        }
    }
    m_shape.bounds = bounds;
    m_shapeValid = true;
    return m_shape;
}

} // namespace display
