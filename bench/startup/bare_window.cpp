// The yardstick for start-up: a bare Qt window of the programs' size that paints one frame of the
// movie's frame colour and nothing else. first_frame_probe times it exactly like the programs.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        painter.fillRect(rect().adjusted(40, 40, -40, -40), QColor(0xC4, 0xCC, 0xCC));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle("bare window");
    window.resize(870, 604);
    window.show();
    return app.exec();
}
