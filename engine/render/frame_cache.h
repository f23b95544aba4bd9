#pragma once
// Retained drawing for a window: the last frame is kept as an image and drawn again as long as
// the player reports nothing visible changed and the view stays the same, so an idle movie
// costs one blit per repaint.

#include "engine/render/stage_view.h"

#include <QImage>

class QPainter;

namespace display {
class Player;
}

namespace render {

class FrameCache {
public:
    // Draws the view into `painter` at its origin, re-rendering only when needed.
    void paint(QPainter& painter, display::Player& player, const StageView& view, QSize viewSize);
    // Whether the next paint would render (for owners that schedule repaints).
    bool stale(const display::Player& player, const StageView& view, QSize viewSize) const;
    // How many times the frame was rendered (not merely redrawn from the cache).
    int renderCount() const { return m_renders; }

private:
    QImage m_frame;
    StageView m_view;
    bool m_valid = false;
    int m_renders = 0;
};

} // namespace render
