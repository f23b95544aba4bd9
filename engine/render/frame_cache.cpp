/*
 * Keeps a finished image and copies it out on each paint, calling drawPlayer first only when stale
 * finds the size, the view or the player's redraw state changed. After a render the view is stored
 * and the player marked redrawn, so the next check compares against that frame.
 */
#include "engine/render/frame_cache.h"

#include "engine/display/player.h"
#include "engine/render/renderer.h"

#include <QPainter>

namespace render {

namespace {
bool sameView(const StageView& a, const StageView& b) {
    return a.windowMode == b.windowMode &&
           a.background == b.background && a.zoom == b.zoom && a.panX == b.panX && a.panY == b.panY;
}
} // namespace

bool FrameCache::stale(const display::Player& player, const StageView& view, QSize viewSize) const {
    return !m_valid || player.needsRedraw() || m_frame.size() != viewSize ||
           !sameView(view, m_view);
}

void FrameCache::paint(QPainter& painter, display::Player& player, const StageView& view,
                       QSize viewSize) {
    if (viewSize.isEmpty()) return;
    if (stale(player, view, viewSize)) {
        if (m_frame.size() != viewSize)
            m_frame = QImage(viewSize, QImage::Format_ARGB32_Premultiplied);
        // A reused image still holds the previous frame, and in Transparent mode drawPlayer lays
        // no background over it.
        m_frame.fill(Qt::transparent);
        QPainter framePainter(&m_frame);
        drawPlayer(framePainter, player, view, QSizeF(viewSize));
        framePainter.end();
        m_view = view;
        m_valid = true;
        ++m_renders;
        player.markRedrawn();
    }
    painter.drawImage(QPointF(0, 0), m_frame);
}

} // namespace render
