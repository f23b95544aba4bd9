/*
 * Walks the display tree of each player level and hands shapes and texts to the paint functions,
 * carrying an accumulated matrix and colour transform downwards. That matrix runs all the way from
 * an object's twips to device pixels, because the shape painter replaces the QPainter's matrix
 * instead of adding to it. Masks are gathered as paths in device pixels and become clips held
 * between save and restore; an unbalanced pair would leak a clip into later siblings. The focus
 * rectangle goes on last.
 */
#include "engine/render/renderer.h"

#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/graphics.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/shape.h"
#include "engine/display/static_text.h"
#include "engine/render/paint_context.h"

#include <QPainter>
#include <cmath>

namespace render {

namespace {

QTransform toQTransform(const display::Matrix& m) {
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// Both terms must be at or below zero: a multiplier of 0 with an alphaAdd of 50 can still show
// something and is drawn.
bool invisibleByColour(const display::ColorTransform& t) {
    return t.alphaMult <= 0 && t.alphaAdd <= 0;
}

// Scripts can scale or move an object to absurd sizes; past these limits it covers nothing
// sensible and would only keep the rasteriser busy, so it is not drawn.
bool drawable(const QTransform& t) {
    constexpr double kMaxScale = 1e5, kMaxOffset = 1e8;
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return std::abs(t.m11()) < kMaxScale && std::abs(t.m12()) < kMaxScale &&
           std::abs(t.m21()) < kMaxScale && std::abs(t.m22()) < kMaxScale &&
           std::abs(t.dx()) < kMaxOffset && std::abs(t.dy()) < kMaxOffset;
}

class Painter {
public:
    // `stageToDevice` maps stage twips to device pixels: a script's mask may sit anywhere on the
    // display list, so its area is placed from the stage down.
    Painter(PaintContext& context, const QTransform& stageToDevice)
        : m_context(context)
        , m_stageToDevice(stageToDevice) {}

    void drawObject(const display::DisplayObject& object, const QTransform& parent,
                    const display::ColorTransform& parentColors) {
        // An object serving as another's mask is skipped here; its area enters through maskArea
        // when the object it masks is drawn.
        if (!object.visible() || object.maskedObject()) return;
        // Qt applies the left factor first, so the object's own matrix acts before its parent's.
        // The colour product below is written the other way round, with the parent on the left.
        const QTransform transform = toQTransform(object.matrix()) * parent;
        const display::ColorTransform colors = parentColors * object.colorTransform();
        if (invisibleByColour(colors) || !drawable(transform)) return;
        if (const display::DisplayObject* mask = object.mask()) {
            QPainterPath area;
            area.setFillRule(Qt::WindingFill);
            // maskArea multiplies in the mask's own matrix, so it is given the container's
            // transform; passing the mask's world matrix would apply its own matrix twice. A mask
            // with no container is placed directly on the stage.
            const display::DisplayObject* holder = mask->container();
            maskArea(area, *mask,
                     holder ? toQTransform(holder->worldMatrix()) * m_stageToDevice
                            : m_stageToDevice);
            QPainter& painter = m_context.painter;
            painter.save();
            // The area is already in device pixels, so the clip is set under an identity matrix.
            // It stays in place when drawing changes the matrix, and intersecting keeps outer
            // masks in force.
            painter.setWorldTransform(QTransform());
            painter.setClipPath(area, Qt::IntersectClip);
            drawUnmasked(object, transform, colors);
            painter.restore();
            return;
        }
        drawUnmasked(object, transform, colors);
    }

private:
    void drawUnmasked(const display::DisplayObject& object, const QTransform& transform,
                      const display::ColorTransform& colors) {
        using display::ObjectKind;
        switch (object.kind()) {
        case ObjectKind::Shape:
            paintShape(m_context, static_cast<const display::Shape&>(object).definition(),
                       transform, colors);
            break;
        case ObjectKind::MorphShape:
            paintShape(m_context, static_cast<const display::MorphShape&>(object).current(),
                       transform, colors);
            break;
        case ObjectKind::StaticText:
            paintStaticText(m_context, static_cast<const display::StaticText&>(object), transform,
                            colors);
            break;
        case ObjectKind::EditText: {
            const auto& field = static_cast<const display::EditText&>(object);
            paintEditText(m_context, field, transform, colors,
                          m_context.player.input().focus() == &field);
            break;
        }
        case ObjectKind::MovieClip: {
            const auto& clip = static_cast<const display::MovieClip&>(object);
            // A clip's own drawing goes first and so lies beneath its children.
            if (const display::Graphics* graphics = clip.graphicsIfAny())
                paintShape(m_context, graphics->shape(), transform, colors);
            drawChildren(clip.children(), transform, colors);
            break;
        }
        case ObjectKind::Button:
            drawChildren(static_cast<const display::Button&>(object).children(), transform, colors);
            break;
        }
    }

    // Draws siblings in list order; a child with a clipDepth is not drawn but clips those after
    // it. The list has to be in rising depth order, because the first child deeper than maskedUpTo
    // ends the mask. Leaving the offset aside, a clipDepth of 5 clips siblings up to and including
    // depth 5, but not one at 6.
    void drawChildren(const std::vector<display::DisplayObject*>& children,
                      const QTransform& transform, const display::ColorTransform& colors) {
        QPainter& painter = m_context.painter;
        int maskedUpTo = 0;
        bool masking = false;
        for (const display::DisplayObject* child : children) {
            if (masking && child->depth() > maskedUpTo) {
                painter.restore();
                masking = false;
            }
            if (child->clipDepth() > 0) {
                // A new mask replaces the one in force: the old clip is dropped first, so sibling
                // masks do not intersect and each save has one restore.
                if (masking) painter.restore();
                QPainterPath area;
                area.setFillRule(Qt::WindingFill);
                maskArea(area, *child, transform);
                painter.save();
                painter.setWorldTransform(QTransform());
                painter.setClipPath(area, Qt::IntersectClip);
                masking = true;
                // clipDepth is counted without the offset that depth() includes, so it is added
                // before the two are compared.
                maskedUpTo = child->clipDepth() + display::MovieClip::kTimelineDepthOffset;
                continue;
            }
            drawObject(*child, transform, colors);
        }
        if (masking) painter.restore();
    }

    // What a mask covers, in device pixels: the fills of everything in it.
    void maskArea(QPainterPath& area, const display::DisplayObject& object,
                  const QTransform& parent) {
        // Neither visibility nor colour is consulted, so a hidden or fully transparent object
        // still contributes its area.
        const QTransform transform = toQTransform(object.matrix()) * parent;
        using display::ObjectKind;
        switch (object.kind()) {
        case ObjectKind::Shape:
            addShapeArea(area, static_cast<const display::Shape&>(object).definition(), transform);
            break;
        case ObjectKind::MorphShape:
            addShapeArea(area, static_cast<const display::MorphShape&>(object).current(),
                         transform);
            break;
        case ObjectKind::MovieClip: {
            const auto& clip = static_cast<const display::MovieClip&>(object);
            if (const display::Graphics* graphics = clip.graphicsIfAny())
                addShapeArea(area, graphics->shape(), transform);
            for (const display::DisplayObject* child : clip.children())
                maskArea(area, *child, transform);
            break;
        }
        case ObjectKind::Button:
            for (const display::DisplayObject* child :
                 static_cast<const display::Button&>(object).children())
                maskArea(area, *child, transform);
            break;
        case ObjectKind::EditText: {
            // Text masks by its rectangle, not by its glyphs. Mapping it as a path keeps a rotated
            // box slanted, where mapRect would widen it to an upright one.
            const display::Rect b = static_cast<const display::EditText&>(object).box();
            QPainterPath box;
            box.addRect(QRectF(b.xMin, b.yMin, b.width(), b.height()));
            area.addPath(transform.map(box));
            break;
        }
        case ObjectKind::StaticText: {
            const display::Rect b = object.localBounds();
            QPainterPath box;
            box.addRect(QRectF(b.xMin, b.yMin, b.width(), b.height()));
            area.addPath(transform.map(box));
            break;
        }
        }
    }

    PaintContext& m_context;
    QTransform m_stageToDevice;
};

// Works in device pixels, so the two-pixel pen keeps its width at any zoom. focusRectVisible must
// be true only while something has focus, since focus() is dereferenced without a null test.
void drawFocusRect(QPainter& painter, const display::Player& player,
                   const QTransform& stageToDevice) {
    if (!player.input().focusRectVisible()) return;
    const display::Rect r = player.input().focus()->boundsIn(nullptr);
    if (r.empty()) return;
    painter.setWorldTransform(QTransform());
    QPen pen(QColor(255, 255, 0));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(stageToDevice.mapRect(QRectF(r.xMin, r.yMin, r.width(), r.height())));
}

} // namespace

void drawPlayer(QPainter& painter, const display::Player& player, const StageView& view,
                QSizeF viewSize) {
    painter.save();
    const display::Quality quality = player.quality();
    painter.setRenderHint(QPainter::Antialiasing, quality != display::Quality::Low);
    painter.setRenderHint(QPainter::TextAntialiasing, quality != display::Quality::Low);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, quality == display::Quality::Best);

    // Composed into twipsToDevice below, so that a caller's own offset or scale survives the later
    // calls to setWorldTransform.
    const QTransform base = painter.worldTransform();
    if (view.windowMode != WindowMode::Transparent) {
        // The view's colour wins over the movie's, and white is used when neither is set. Alpha is
        // dropped, so the background is opaque.
        const display::Rgba bg = view.background.value_or(
            player.backgroundColor().value_or(display::Rgba{255, 255, 255, 255}));
        painter.fillRect(QRectF(QPointF(0, 0), viewSize), QColor(bg.r, bg.g, bg.b));
    }
    if (player.loaded()) {
        QTransform twipsToDevice;
        twipsToDevice.scale(1.0 / display::kTwipsPerPixel, 1.0 / display::kTwipsPerPixel);
        twipsToDevice = twipsToDevice * stageToView(player, view, viewSize) * base;
        PaintContext context{painter, player, quality != display::Quality::Low};
        Painter objects(context, twipsToDevice);
        for (const display::MovieClip* level : player.levels())
            objects.drawObject(*level, twipsToDevice, display::ColorTransform{});
        drawFocusRect(painter, player, twipsToDevice);
    }
    painter.restore();
}

} // namespace render
