// The second yardstick for start-up: a Qt window of the programs' size with one line of text and
// one push button below an area of the movie's frame colour. Any window that shows text pays for
// the font set-up (the font configuration, the font database, the first glyphs) before its first
// frame; the bare window does not, so this one is the fair floor for a program with a form.
// first_frame_probe times it exactly like the programs.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

class TextWindow : public QWidget {
public:
    TextWindow()
    {
        auto* label = new QLabel("A window with one line of text and one push button", this);
        auto* button = new QPushButton("Push", this);
        label->setGeometry(40, 560, 600, 25);
        button->setGeometry(750, 560, 80, 25);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        painter.fillRect(rect().adjusted(40, 40, -40, -80), QColor(0xC4, 0xCC, 0xCC));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TextWindow window;
    window.setWindowTitle("text window");
    window.resize(870, 604);
    window.show();
    return app.exec();
}
