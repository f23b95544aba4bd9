#pragma once
// The yardsticks' window: the programs' size, a grey margin around an area of the movie's frame
// colour #C4CCCC, which first_frame_probe watches for exactly as it does for the programs.
#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>

class FrameWindow : public QWidget {
public:
    // The frame colour fills all but this margin on each side.
    static constexpr int kMargin = 40;

    explicit FrameWindow(const QString& title)
    {
        setWindowTitle(title);
        resize(870, 604);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        painter.fillRect(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                         QColor(0xC4, 0xCC, 0xCC));
    }
};
