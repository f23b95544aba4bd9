// The yardstick for start-up: a bare Qt window of the programs' size that paints one frame of the
// movie's frame colour and nothing else. first_frame_probe times it exactly like the programs.
#include "frame_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FrameWindow window("bare window");
    window.show();
    return app.exec();
}
