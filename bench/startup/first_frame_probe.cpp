// Starts a program and measures, from the moment it is started, how long until its first movie
// frame is on the screen, and its resident memory at that moment. Prints "<milliseconds> <kB>".
//
//     first_frame_probe [--timeout SECONDS] PROGRAM [ARGS...]
//
// "On the screen" means: a pixel of the movie's frame colour #C4CCCC (a trace of cyan that no
// window decoration or Qt panel has) is visible on one of the probe's columns. The movie draws
// that colour as its background, and the bare window paints it too, so both are timed by the
// same signal. Needs an X server.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

bool isFrameColour(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return std::abs(r - 0xC4) <= 3 && std::abs(g - 0xCC) <= 3 && std::abs(b - 0xCC) <= 3;
}

// Three one-pixel columns across the screen: the programs' windows open near its middle, where
// these cross the stage's frame and the bare window's painted area. Grabbing only these keeps
// the probe from loading the machine it measures.
bool screenShowsFrameColour(QScreen& screen)
{
    const QSize size = screen.size();
    for (int column = 1; column <= 3; ++column) {
        const QImage strip = screen.grabWindow(0, size.width() * column / 4, 0, 1, size.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < strip.height(); ++y)
            if (isFrameColour(strip.pixel(0, y))) return true;
    }
    return false;
}

long residentKilobytes(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int usage()
{
    std::fprintf(stderr, "usage: first_frame_probe [--timeout SECONDS] PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int timeoutMs = 20000;
    if (args.value(0) == "--timeout") {
        timeoutMs = args.value(1).toInt() * 1000;
        args = args.mid(2);
    }
    if (args.isEmpty() || timeoutMs <= 0) return usage();

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return usage();
    if (screenShowsFrameColour(*screen)) {
        std::fprintf(stderr, "first_frame_probe: the screen already shows the frame colour\n");
        return 1;
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(args.first(), args.mid(1));
    if (!program.waitForStarted(timeoutMs)) {
        std::fprintf(stderr, "first_frame_probe: cannot start %s\n", qPrintable(args.first()));
        return 1;
    }

    int status = 1;
    while (clock.elapsed() < timeoutMs && program.state() == QProcess::Running) {
        if (screenShowsFrameColour(*screen)) {
            const qint64 elapsed = clock.elapsed();
            std::printf("%lld %ld\n", static_cast<long long>(elapsed),
                        residentKilobytes(program.processId()));
            status = 0;
            break;
        }
        QThread::msleep(2);
    }
    if (status != 0) std::fprintf(stderr, "first_frame_probe: no frame within the time limit\n");
    program.terminate();
    if (!program.waitForFinished(3000)) program.kill();
    program.waitForFinished(3000);
    return status;
}
