/*
 * Draws static and editable text through the context's QPainter. Both painters pass colours
 * through the colour transform, skip runs whose alpha ends up zero and send embedded-font runs
 * through glyphRun, which joins outlines into one path. Static text needs just its own matrix,
 * whereas an edit field layers background, border, selection, text and caret in that order,
 * clipped to its box. Edit fields save and restore the painter state around their work.
 */
#include "engine/display/edit_text.h"
#include "engine/display/static_text.h"
#include "engine/display/text_layout.h"
#include "engine/display/text_layout_builder.h"
#include "engine/render/paint_context.h"

#include <QPainter>
#include <algorithm>

namespace render {

namespace {

QColor toQColor(display::Rgba c) {
    return QColor(c.r, c.g, c.b, c.a);
}

// QTransform takes its arguments row by row, so a point maps to x' = a*x + c*y + tx and y' = b*x +
// d*y + ty.
QTransform toQTransform(const display::Matrix& m) {
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// Glyphs of an embedded font at `size` units per em, placed at their pen positions.
QPainterPath glyphRun(const display::FontDefinition& font,
                      const std::vector<std::pair<int, QPointF>>& glyphs, double size) {
    QPainterPath path;
    // With the default odd-even rule, neighbouring glyphs that overlap in this single path would
    // cut holes in each other.
    path.setFillRule(Qt::WindingFill);
    // Outlines use 1024 units per em, so a size of 512 scales them by 0.5.
    const double scale = size / 1024.0;
    for (const auto& [index, position] : glyphs) {
        // A skipped glyph leaves its gap, because the positions were worked out beforehand.
        if (index < 0 || std::size_t(index) >= font.glyphs.size()) continue;
        QTransform t;
        // QTransform applies the last call first: the outline is scaled, then moved, so the
        // position itself stays unscaled.
        t.translate(position.x(), position.y());
        t.scale(scale, scale);
        path.addPath(t.map(font.glyphs[index]));
    }
    return path;
}

} // namespace

void paintStaticText(PaintContext& context, const display::StaticText& text,
                     const QTransform& transform, const display::ColorTransform& colors) {
    const auto& def = text.definition();
    // The left factor applies first: definition matrix, then the caller's transform. The product
    // replaces the painter's world transform, so `transform` must lead all the way to the
    // painter's output.
    const QTransform full = toQTransform(def.matrix) * transform;
    context.painter.setWorldTransform(full);
    for (const auto& run : def.runs) {
        if (!run.font) continue;
        std::vector<std::pair<int, QPointF>> glyphs;
        double x = run.x;
        for (const auto& glyph : run.glyphs) {
            // The pen position is taken before advancing: x = 100 with advances 200 and 150 puts
            // glyphs at 100 and 300.
            glyphs.push_back({glyph.index, QPointF(x, run.y)});
            x += glyph.advance;
        }
        const display::Rgba c = colors.apply(run.color);
        if (c.a == 0) continue;
        context.painter.fillPath(glyphRun(*run.font, glyphs, run.height), toQColor(c));
    }
}

void paintEditText(PaintContext& context, const display::EditText& field,
                   const QTransform& transform, const display::ColorTransform& colors,
                   bool focused) {
    QPainter& painter = context.painter;
    const display::Rect box = field.box();
    if (box.empty()) return;
    const QRectF boxRect(box.xMin, box.yMin, box.width(), box.height());
    painter.save();
    painter.setWorldTransform(transform);
    if (field.background())
        painter.fillRect(boxRect, toQColor(colors.apply(field.backgroundColor())));
    if (field.border()) {
        QPen pen(toQColor(colors.apply(field.borderColor())));
        // Width 0 and cosmetic keep the border a hairline at any scale.
        pen.setWidth(0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(boxRect);
    }
    // This must come before the text transform is set, since boxRect is in the field's own
    // coordinates.
    painter.setClipRect(boxRect, Qt::IntersectClip);

    const display::TextLayout& layout = field.layout();
    // Scroll counts lines from 1. With 3 lines, scroll 5 is clamped to 3 and gives index 2; the
    // inner max keeps the range valid when there are no lines.
    const int firstLine = std::clamp(field.scroll(), 1, std::max(1, int(layout.lines.size()))) - 1;
    const double scrollY =
        layout.lines.empty() ? 0 : layout.lines[firstLine].top - display::kTextGutter;
    // Layout coordinates are pixels from the box's corner.
    QTransform textTransform;
    textTransform.translate(box.xMin, box.yMin);
    textTransform.scale(display::kTwipsPerPixel, display::kTwipsPerPixel);
    // Applied to layout points in reverse order: scroll in pixels, scale to twips, then move to
    // the box's corner.
    textTransform.translate(-field.hscroll(), -scrollY);
    painter.setWorldTransform(textTransform * transform);

    const int selBegin = field.selectionBegin();
    const int selEnd = field.selectionEnd();
    const bool showSelection = focused && selBegin != selEnd;
    QPainterPath selectionArea;
    if (showSelection) {
        for (const auto& line : layout.lines) {
            const int from = std::max(selBegin, line.start);
            const int to = std::min(selEnd, line.end);
            // An empty line inside the selection is kept and gets a 4-pixel mark. With start = end
            // = 5 and selection 3 to 8, from and to are both 5, yet the selection covers the line
            // and runs past it.
            if (from >= to && !(selBegin <= line.start && selEnd > line.end)) continue;
            const double x0 = layout.caretX(from);
            const double x1 = from < to ? layout.caretX(to) : x0 + 4;
            selectionArea.addRect(
                QRectF(x0, line.top, std::max(1.0, x1 - x0), line.ascent + line.descent));
        }
        painter.fillPath(selectionArea, QColor(0, 0, 0));
    }

    // Draws every run once; the selected pass swaps the colour for white but keeps the transformed
    // alpha.
    auto drawRuns = [&](bool selectedPass) {
        for (const auto& line : layout.lines) {
            const double baseline = line.baseline();
            for (const auto& run : line.runs) {
                if (run.text.empty()) continue;
                display::Rgba colour = colors.apply(run.color);
                if (selectedPass) colour = {255, 255, 255, colour.a};
                if (colour.a == 0) continue;
                if (run.embedded) {
                    std::vector<std::pair<int, QPointF>> glyphs;
                    // caretX needs an entry for each UTF-16 unit of the run, as each unit yields
                    // one glyph.
                    for (std::size_t k = 0; k < run.text.size(); ++k)
                        glyphs.push_back({run.embedded->glyphFor(run.text[k]),
                                          QPointF(run.caretX[k], baseline)});
                    painter.fillPath(glyphRun(*run.embedded, glyphs, run.size), toQColor(colour));
                } else {
                    painter.setFont(run.font);
                    painter.setPen(toQColor(colour));
                    painter.drawText(QPointF(run.x, baseline), QString::fromStdU16String(run.text));
                }
                if (run.underline) {
                    QPen pen(toQColor(colour));
                    pen.setWidth(0);
                    pen.setCosmetic(true);
                    painter.setPen(pen);
                    painter.drawLine(QPointF(run.x, baseline + 1.5),
                                     QPointF(run.x + run.width, baseline + 1.5));
                }
            }
        }
    };
    drawRuns(false);
    if (showSelection) {
        painter.save();
        // Clipping the white pass to the selection splits a partly covered glyph exactly at its
        // edge.
        painter.setClipPath(selectionArea, Qt::IntersectClip);
        drawRuns(true);
        painter.restore();
    }

    // lineOf is used to index the lines, so an empty layout draws no caret.
    if (field.caretVisible() && !showSelection && !layout.lines.empty()) {
        const int caret = field.caretIndex();
        const auto& line = layout.lines[layout.lineOf(caret)];
        const double x = layout.caretX(caret);
        QPen pen(toQColor(colors.apply(field.textColor())));
        pen.setWidth(0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, line.top), QPointF(x, line.top + line.ascent + line.descent));
    }
    painter.restore();
}

} // namespace render
