#pragma once
// Drawing the pieces of the display list: shapes (fills by style, strokes), static and edit
// text. Each takes the object's full transform (its twips to device pixels) and colour transform.

#include "engine/display/characters.h"

#include <QTransform>

class QPainter;

namespace display {
class EditText;
class Player;
class StaticText;
} // namespace display

namespace render {

struct PaintContext {
    QPainter& painter;
    const display::Player& player;
    bool smoothBitmaps = true; // quality allows smoothing for fills that ask for it
};

void paintShape(PaintContext& context, const display::ShapeDefinition& shape,
                const QTransform& transform, const display::ColorTransform& colors);
void paintStaticText(PaintContext& context, const display::StaticText& text,
                     const QTransform& transform, const display::ColorTransform& colors);
void paintEditText(PaintContext& context, const display::EditText& field,
                   const QTransform& transform, const display::ColorTransform& colors,
                   bool focused);

// The fill paths of a shape, mapped by `transform` and united, for masks.
void addShapeArea(QPainterPath& area, const display::ShapeDefinition& shape,
                  const QTransform& transform);

} // namespace render
