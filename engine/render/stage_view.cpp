/*
 * Turns layout settings into the matrix from stage pixels to view pixels. The scale mode picks the
 * factors, the alignment places the leftover room, and zoom and pan act on the stage before that
 * fit. Unknown mode names fall back to ShowAll and Window.
 */
#include "engine/render/stage_view.h"

#include "base/text.h"
#include "engine/display/player.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace render {

ScaleMode parseScaleMode(std::string_view name) {
    return display::scaleModeNamed(name).value_or(ScaleMode::ShowAll);
}

WindowMode parseWindowMode(std::string_view name) {
    const std::string n = base::lowerAscii(name);
    if (n == "opaque") return WindowMode::Opaque;
    if (n == "transparent") return WindowMode::Transparent;
    return WindowMode::Window;
}

QTransform stageToView(const display::Rect& stageTwips, const StageLayout& layout,
                       const StageView& view, QSizeF viewSize) {
    // At least one pixel, so an empty stage cannot cause a division by zero below.
    const double stageWidth = std::max(1.0, stageTwips.width() / display::kTwipsPerPixel);
    const double stageHeight = std::max(1.0, stageTwips.height() / display::kTwipsPerPixel);
    const double viewWidth = std::max(0.0, viewSize.width());
    const double viewHeight = std::max(0.0, viewSize.height());
    double sx = 1, sy = 1;
    switch (layout.scaleMode) {
    case ScaleMode::ExactFit:
        sx = viewWidth / stageWidth;
        sy = viewHeight / stageHeight;
        break;
    case ScaleMode::ShowAll:
        // A 550 by 400 stage in a 1100 by 600 view gets min(2, 1.5) = 1.5, leaving 275 pixels of
        // width; NoBorder would take 2 and overflow the height by 200.
        sx = sy = std::min(viewWidth / stageWidth, viewHeight / stageHeight);
        break;
    case ScaleMode::NoBorder:
        sx = sy = std::max(viewWidth / stageWidth, viewHeight / stageHeight);
        break;
    case ScaleMode::NoScale:
        break;
    }
    // The room left over (or missing, when the stage is larger) goes where the alignment says.
    auto offset = [](double room, bool first, bool last) {
        // Neither flag, or both, centres: 275 of room gives 137.5, and negative room trims both
        // sides equally.
        if (first && !last) return 0.0;
        if (last && !first) return room;
        return room / 2;
    };
    const double ox =
        offset(viewWidth - stageWidth * sx, layout.align.left, layout.align.right);
    const double oy =
        offset(viewHeight - stageHeight * sy, layout.align.top, layout.align.bottom);

    // Each call acts on a point before the earlier ones do, so the stage origin is removed first,
    // then the scale applies, then the offset.
    QTransform t;
    t.translate(ox, oy);
    t.scale(sx, sy);
    t.translate(-stageTwips.xMin / display::kTwipsPerPixel,
                -stageTwips.yMin / display::kTwipsPerPixel);
    const double zoom = std::isfinite(view.zoom) && view.zoom > 0 ? view.zoom : 1.0;
    if (zoom != 1 || view.panX != 0 || view.panY != 0) {
        const double cx = stageTwips.xMin / display::kTwipsPerPixel + stageWidth / 2;
        const double cy = stageTwips.yMin / display::kTwipsPerPixel + stageHeight / 2;
        t.translate(cx, cy);
        t.scale(zoom, zoom);
        // The stage point at centre plus pan lands where the centre was, so pan is measured in
        // stage pixels whatever the zoom.
        t.translate(-cx - view.panX, -cy - view.panY);
    }
    return t;
}

QTransform stageToView(const display::Player& player, const StageView& view, QSizeF viewSize) {
    return stageToView(player.stageRect(), player.stageLayout(), view, viewSize);
}

} // namespace render
