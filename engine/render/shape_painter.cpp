/*
 * Paints a shape's layers in order, fills before strokes within a layer, and collects fill
 * outlines for masks. Colour transforms are applied to solid colours, gradient stops or bitmap
 * pixels before Qt draws with them. paintFill and paintStroke set the world matrix outright and
 * leave it changed, so callers must pass the full transform and not count on the painter's matrix
 * afterwards.
 */
#include "engine/render/paint_context.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace render {

namespace {

QColor toQColor(display::Rgba c) {
    return QColor(c.r, c.g, c.b, c.a);
}

QTransform toQTransform(const display::Matrix& m) {
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// Gradients reach the square -16384..16384; colours between stops are interpolated.
QBrush gradientBrush(const display::FillStyle& fill, const display::ColorTransform& colors) {
    QGradientStops stops;
    // Ratios are divided by 255 because Qt wants stops from 0 to 1; a ratio of 51 becomes 0.2.
    for (const auto& stop : fill.stops)
        stops.append({stop.ratio / 255.0, toQColor(colors.apply(stop.color))});
    QGradient gradient;
    if (fill.kind == display::FillStyle::Kind::LinearGradient)
        gradient = QLinearGradient(-16384, 0, 16384, 0);
    else
        gradient = QRadialGradient(0, 0, 16384);
    gradient.setStops(stops);
    gradient.setSpread(QGradient::PadSpread);
    QBrush brush(gradient);
    // The brush matrix takes the gradient square into the shape's own coordinates; the painter's
    // matrix then applies on top.
    brush.setTransform(toQTransform(fill.matrix));
    return brush;
}

// Works on unpremultiplied pixels so the transform sees real channel values: half-transparent red
// is stored as red 128 when premultiplied but 255 here. An identity transform returns the image as
// it is; otherwise each call converts all the pixels again.
QImage coloured(const QImage& image, const display::ColorTransform& colors) {
    if (colors.isIdentity()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x];
            const display::Rgba t = colors.apply({std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)),
                                                  std::uint8_t(qBlue(c)), std::uint8_t(qAlpha(c))});
            row[x] = qRgba(t.r, t.g, t.b, t.a);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Square root of the area factor, a mean of both axes: a scale of 4 by 1 gives 2. The absolute
// value covers mirrored transforms, whose determinant is negative.
double deviceScale(const QTransform& t) {
    return std::sqrt(std::abs(t.determinant()));
}

void paintFill(PaintContext& context, const display::ShapeLayer::Fill& fill,
               const QTransform& transform, const display::ColorTransform& colors) {
    QPainter& painter = context.painter;
    const display::FillStyle& style = fill.style;
    painter.setWorldTransform(transform);
    switch (style.kind) {
    case display::FillStyle::Kind::Solid: {
        const display::Rgba c = colors.apply(style.color);
        if (c.a == 0) return;
        painter.fillPath(fill.path, toQColor(c));
        return;
    }
    case display::FillStyle::Kind::LinearGradient:
    case display::FillStyle::Kind::RadialGradient:
        painter.fillPath(fill.path, gradientBrush(style, colors));
        return;
    case display::FillStyle::Kind::Bitmap: {
        if (!style.bitmap || style.bitmap->image().isNull()) {
            // A missing bitmap shows as nothing rather than as garbage.
            return;
        }
        const QImage image = coloured(style.bitmap->image(), colors);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              context.smoothBitmaps && style.smooth);
        if (style.repeat) {
            QBrush brush(image);
            brush.setTransform(toQTransform(style.matrix));
            painter.fillPath(fill.path, brush);
        } else {
            // The clip must be set while the shape's matrix is active; it stays put when the
            // matrix switches to bitmap space. Intersecting keeps any mask already set.
            painter.setClipPath(fill.path, Qt::IntersectClip);
            painter.setWorldTransform(toQTransform(style.matrix) * transform);
            painter.drawImage(QPointF(0, 0), image);
        }
        painter.restore();
        return;
    }
    }
}

// The width is in shape units, so it is scaled for the test: 10 at a scale of 0.05 is half a pixel
// and gets the cosmetic pen, while 40 is two pixels and keeps its real width.
void paintStroke(PaintContext& context, const display::ShapeLayer::Stroke& stroke,
                 const QTransform& transform, const display::ColorTransform& colors) {
    const display::Rgba c = colors.apply(stroke.style.color);
    if (c.a == 0) return;
    QPen pen(toQColor(c));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Lines thinner than a pixel on screen are drawn one pixel wide.
    if (stroke.style.width * deviceScale(transform) < 1.0) {
        pen.setWidth(0);
        pen.setCosmetic(true);
    } else {
        pen.setWidthF(stroke.style.width);
    }
    context.painter.setWorldTransform(transform);
    context.painter.strokePath(stroke.path, pen);
}

} // namespace

void paintShape(PaintContext& context, const display::ShapeDefinition& shape,
                const QTransform& transform, const display::ColorTransform& colors) {
    for (const auto& layer : shape.layers) {
        for (const auto& fill : layer.fills)
            paintFill(context, fill, transform, colors);
        for (const auto& stroke : layer.strokes)
            paintStroke(context, stroke, transform, colors);
    }
}

// Strokes add nothing to a mask, and a fill counts by its outline alone, whatever its colour or
// bitmap.
void addShapeArea(QPainterPath& area, const display::ShapeDefinition& shape,
                  const QTransform& transform) {
    for (const auto& layer : shape.layers)
        for (const auto& fill : layer.fills)
            area.addPath(transform.map(fill.path));
}

} // namespace render
