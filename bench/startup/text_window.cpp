// The second yardstick for start-up: the bare window with one line of text and one push button in
// its bottom margin. Any window that shows text pays for the font set-up (the font configuration,
// the font database, the first glyphs) before its first frame; the bare window does not, so this
// one is the fair floor for a program with a form. first_frame_probe times it exactly like the
// programs.
#include "frame_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FrameWindow window("text window");
    const int line = window.height() - FrameWindow::kMargin + 8;
    auto* label = new QLabel("A window with one line of text and one push button", &window);
    label->setGeometry(FrameWindow::kMargin, line, 600, 24);
    auto* button = new QPushButton("Push", &window);
    button->setGeometry(window.width() - FrameWindow::kMargin - 80, line, 80, 24);
    window.show();
    return app.exec();
}
