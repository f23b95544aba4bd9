// embed-player: shows a movie in moviehost::PlayerWidget and prints what the movie tells its host.
//
//     embed-player [--screenshot FILE] MOVIE
//
// Standard output gets one line per event: "readyState N", "progress N", "fscommand COMMAND ARGS",
// and "totalFrames N" once the movie is complete. With --screenshot the window is saved as a PNG
// once the movie is complete and the program ends; without it, the window stays until closed.
// Exit status: 0 done, 1 the player or the movie could not be used, 2 bad usage.

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <moviehost/player_widget.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("embed-player"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a movie in moviehost::PlayerWidget."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Saves the window as a PNG once the movie is complete, then ends."),
        QStringLiteral("FILE"));
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("MOVIE"), QStringLiteral("The movie to show."));
    if (!parser.parse(application.arguments()) || parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "embed-player: %s\n%s",
                     qUtf8Printable(parser.errorText().isEmpty() ? QStringLiteral("give one movie")
                                                                 : parser.errorText()),
                     qUtf8Printable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    const QString movie = parser.positionalArguments().constFirst();

    moviehost::PlayerWidget player;
    // The widget has already said why on standard error.
    if (!player.isPlayerAvailable()) return 1;

    QObject::connect(&player, &moviehost::PlayerWidget::fsCommand,
                     [](const QString& command, const QString& arguments) {
                         say(QStringLiteral("fscommand %1 %2").arg(command, arguments));
                     });
    QObject::connect(&player, &moviehost::PlayerWidget::progress,
                     [](int percent) { say(QStringLiteral("progress %1").arg(percent)); });
    QObject::connect(&player, &moviehost::PlayerWidget::readyStateChanged, [&](int state) {
        say(QStringLiteral("readyState %1").arg(state));
        if (state != moviehost::PlayerWidget::Complete) return;
        say(QStringLiteral("totalFrames %1").arg(player.totalFrames()));
        if (!parser.isSet(screenshot)) return;
        const QString file = parser.value(screenshot);
        const bool saved = player.grab().save(file, "PNG");
        if (!saved) std::fprintf(stderr, "embed-player: %s: cannot write\n", qUtf8Printable(file));
        application.exit(saved ? 0 : 1);
    });

    player.setWindowTitle(QStringLiteral("embed-player: ") + movie);
    player.resize(550, 400);
    player.show();
    if (!player.loadFile(movie)) {
        std::fprintf(stderr, "embed-player: %s: not a readable file\n", qUtf8Printable(movie));
        return 1;
    }
    // A movie the player cannot read never completes.
    if (parser.isSet(screenshot))
        QTimer::singleShot(20000, &application, [&] {
            std::fprintf(stderr, "embed-player: %s: the movie did not load\n",
                         qUtf8Printable(movie));
            application.exit(1);
        });
    return application.exec();
}
