#pragma once
// The drawing API of script-made clips (lineStyle, beginFill, beginGradientFill, moveTo, lineTo,
// curveTo, endFill, clear), kept as a shape that grows with each call.

#include "engine/display/characters.h"

#include <QPainterPath>
#include <functional>
#include <optional>
#include <vector>

namespace display {

class Graphics {
public:
    explicit Graphics(std::function<void()> changed)
        : m_changed(std::move(changed)) {}

    void clear();
    // A width of 0 is a hairline; no arguments (nullopt) turns strokes off.
    void lineStyle(std::optional<double> widthPixels, Rgba color = {});
    void beginFill(Rgba color);
    void beginGradientFill(FillStyle::Kind kind, std::vector<GradientStop> stops, Matrix matrix);
    void endFill();
    void moveTo(double x, double y); // pixels
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);

    // What has been drawn so far, open fills closed.
    const ShapeDefinition& shape() const;
    bool empty() const
    {
        return m_layers.empty() && !m_fill && m_stroke.isEmpty() && m_fillStrokes.empty();
    }

private:
    void flushStroke();
    void flushFill();

    std::function<void()> m_changed;
    std::vector<ShapeLayer> m_layers;
    std::optional<FillStyle> m_fill;
    QPainterPath m_fillPath;
    // Lines drawn while a fill is open: they go on top of that fill once it ends.
    std::vector<ShapeLayer::Stroke> m_fillStrokes;
    std::optional<LineStyle> m_line;
    QPainterPath m_stroke;
    Point m_pen;
    mutable ShapeDefinition m_shape;
    mutable bool m_shapeValid = false;
};

} // namespace display
