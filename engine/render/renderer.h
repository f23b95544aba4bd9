#pragma once
// Draws a player's levels onto a QPainter: background by window mode, the stage scaled into the
// view, every visible object with its matrix, colour transform and masks, anti-aliased by the
// player's quality.

#include "engine/render/stage_view.h"

class QPainter;

namespace display {
class Player;
}

namespace render {

// Draws the whole view (viewSize pixels from the painter's origin). In Window and Opaque modes
// every pixel of the view is painted; in Transparent mode only what the movie draws.
void drawPlayer(QPainter& painter, const display::Player& player, const StageView& view,
                QSizeF viewSize);

} // namespace render
