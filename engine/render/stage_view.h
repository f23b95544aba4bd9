#pragma once
// How the stage sits in the player's area: scale mode, alignment, window mode and the background
// colour setting. The same transform serves drawing and mapping input back to the stage.

#include "engine/display/geometry.h"
#include "engine/display/stage_layout.h"

#include <QSizeF>
#include <QTransform>
#include <optional>
#include <string_view>

namespace display {
class Player;
}

namespace render {

using display::ScaleMode;
using display::StageLayout;

enum class WindowMode { Window, Opaque, Transparent };

// What the owner adds to the player's stage layout (which the player keeps, since the movie's
// scripts change it too).
struct StageView {
    WindowMode windowMode = WindowMode::Window;
    // BGColor: overrides the movie's SetBackgroundColor when set.
    std::optional<display::Rgba> background;
    // Zoom (1 = none, 2 = twice as large) about the stage centre, and a pan in stage pixels.
    double zoom = 1;
    double panX = 0, panY = 0;
};

// Names as the player's settings spell them, any case ("ShowAll", "exactfit", "Opaque").
// Unknown names give the defaults.
ScaleMode parseScaleMode(std::string_view name);
WindowMode parseWindowMode(std::string_view name);

// Movie pixels (twips / 20, the coordinates input entry points take) to view pixels.
QTransform stageToView(const display::Rect& stageTwips, const StageLayout& layout,
                       const StageView& view, QSizeF viewSize);
// With the player's stage and layout.
QTransform stageToView(const display::Player& player, const StageView& view, QSizeF viewSize);

} // namespace render
