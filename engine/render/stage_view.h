#pragma once
// How the stage sits in the player's area: scale mode, alignment, window mode and the background
// colour setting. The same transform serves drawing and mapping input back to the stage.

#include "engine/display/geometry.h"

#include <QSizeF>
#include <QTransform>
#include <optional>
#include <string_view>

namespace display {
class Player;
}

namespace render {

enum class ScaleMode { ShowAll, ExactFit, NoBorder, NoScale };

// SAlign: which edges the stage keeps to when the area's aspect differs ("" centres it).
struct Alignment {
    bool left = false, right = false, top = false, bottom = false;
};

enum class WindowMode { Window, Opaque, Transparent };

struct StageView {
    ScaleMode scaleMode = ScaleMode::ShowAll;
    Alignment alignment;
    WindowMode windowMode = WindowMode::Window;
    // BGColor: overrides the movie's SetBackgroundColor when set.
    std::optional<display::Rgba> background;
    // Zoom (1 = none, 2 = twice as large) about the stage centre, and a pan in stage pixels.
    double zoom = 1;
    double panX = 0, panY = 0;
};

// Names as the player's settings spell them, any case ("ShowAll", "exactfit", "TL", "Opaque").
// Unknown names give the defaults.
ScaleMode parseScaleMode(std::string_view name);
Alignment parseAlignment(std::string_view name);
WindowMode parseWindowMode(std::string_view name);

// Movie pixels (twips / 20, the coordinates input entry points take) to view pixels.
QTransform stageToView(const display::Rect& stageTwips, const StageView& view, QSizeF viewSize);
QTransform stageToView(const display::Player& player, const StageView& view, QSizeF viewSize);

} // namespace render
