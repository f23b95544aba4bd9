#include "framework/panel.h"

#include <QPainter>
#include <QStyle>

namespace framework {

TPanel::TPanel(QWidget* parent)
    : TWinControl(parent) {
    setAutoFillBackground(true);
    // A panel takes the focus when asked (SetFocus) but is never a tab stop.
    setFocusPolicy(Qt::ClickFocus);
}

QRect TPanel::AlignmentRect() const {
    return rect().adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    // Raised: light along the top and left edges, shadow along the bottom and right.
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(outline.topLeft(), outline.topRight());
    painter.drawLine(outline.topLeft(), outline.bottomLeft());
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(outline.bottomLeft(), outline.bottomRight());
    painter.drawLine(outline.topRight(), outline.bottomRight());
    if (!Caption().isEmpty()) {
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(AlignmentRect(), Qt::AlignCenter, Caption());
    }
}

} // namespace framework
