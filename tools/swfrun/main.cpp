// swfrun: runs a movie headless. Loads it, steps N frames (stopping early when the movie sends
// "FSCommand:quit"), optionally prints trace output, and writes a PNG of the last frame.
// Scripts see a virtual clock that moves one frame interval per frame, so a run is exact and
// repeatable; --realtime paces the frames by the wall clock and lets scripts see it.
//
// The picture is the player's view: its size (the stage's unless given) is what a movie that
// asks not to be scaled sees as Stage.width and Stage.height; files the movie loads are read
// relative to its folder and, on the virtual clock, answer on the next frame.
//
//     swfrun [--frames N] [--size WxH] [--scale showall|exactfit|noborder|noscale]
//            [--png FILE] [--trace] [--realtime] MOVIE
//
// Exit status: 0 done; 1 when the movie cannot be read or run or the picture not written; 2 for
// bad usage.

#include "base/text.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "engine/render/renderer.h"
#include "swf/reader.h"

#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

struct Options {
    int frames = 1;
    std::optional<QSize> size;
    render::ScaleMode scale = render::ScaleMode::ShowAll;
    std::string png;
    bool trace = false;
    bool realtime = false;
    std::string movie;
};

constexpr int kMaxFrames = 1000000;
constexpr int kMaxSide = 16384;

std::optional<int> parseCount(const QString& text, int max) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int value = text.toInt();
    if (value > max) return std::nullopt;
    return value;
}

void declareOptions(tools::CommandLine& command) {
    command.addOption(
        {QStringLiteral("frames")},
        QStringLiteral("Frames to run, 0 to %1 (default 1: the first frame).").arg(kMaxFrames),
        QStringLiteral("N"));
    command.addOption({QStringLiteral("size")},
                      QStringLiteral("Picture size in pixels, each side 1 to %1 (default: the "
                                     "stage's size); an unscaled movie lays itself out over it.")
                          .arg(kMaxSide),
                      QStringLiteral("WxH"));
    command.addOption({QStringLiteral("scale")},
                      QStringLiteral("How the stage fits the picture until the movie says "
                                     "otherwise: showall (default), exactfit, noborder or "
                                     "noscale."),
                      QStringLiteral("MODE"));
    command.addOption({QStringLiteral("png")},
                      QStringLiteral("Writes the last frame as a PNG picture; - writes it to "
                                     "standard output."),
                      QStringLiteral("FILE"));
    command.addOption({QStringLiteral("trace")},
                      QStringLiteral("Prints the movie's trace output on standard output."));
    command.addOption({QStringLiteral("realtime")},
                      QStringLiteral("Paces the frames by the wall clock, which scripts then see "
                                     "(default: a virtual clock, one frame interval per frame)."));
    command.addArgument(QStringLiteral("MOVIE"),
                        QStringLiteral("The movie to run; - reads standard input."));
}

// The options, or the problem to report as a usage error.
std::variant<Options, QString> readOptions(const tools::CommandLine& command) {
    Options options;
    if (command.isSet(QStringLiteral("frames"))) {
        const auto count = parseCount(command.value(QStringLiteral("frames")), kMaxFrames);
        if (!count) return QStringLiteral("--frames needs a count from 0 to %1").arg(kMaxFrames);
        options.frames = *count;
    }
    if (command.isSet(QStringLiteral("size"))) {
        const QStringList sides = command.value(QStringLiteral("size")).split(QLatin1Char('x'));
        const auto w = sides.size() == 2 ? parseCount(sides[0], kMaxSide) : std::nullopt;
        const auto h = sides.size() == 2 ? parseCount(sides[1], kMaxSide) : std::nullopt;
        if (!w || !h || *w == 0 || *h == 0)
            return QStringLiteral("--size needs WxH, each from 1 to %1").arg(kMaxSide);
        options.size = QSize(*w, *h);
    }
    if (command.isSet(QStringLiteral("scale"))) {
        const QString mode = command.value(QStringLiteral("scale"));
        if (mode != QLatin1String("showall") && mode != QLatin1String("exactfit") &&
            mode != QLatin1String("noborder") && mode != QLatin1String("noscale"))
            return QStringLiteral("--scale is one of showall, exactfit, noborder, noscale");
        options.scale = render::parseScaleMode(mode.toStdString());
    }
    if (command.isSet(QStringLiteral("png"))) {
        options.png = QFile::encodeName(command.value(QStringLiteral("png"))).toStdString();
        if (options.png.empty()) return QStringLiteral("--png needs a file name");
    }
    options.trace = command.isSet(QStringLiteral("trace"));
    options.realtime = command.isSet(QStringLiteral("realtime"));
    const QStringList movies = command.arguments();
    if (movies.size() != 1)
        return movies.isEmpty() ? QStringLiteral("no movie given")
                                : QStringLiteral("only one movie");
    options.movie = QFile::encodeName(movies.front()).toStdString();
    return options;
}

bool isQuit(const std::string& url) {
    static constexpr std::string_view prefix = "fscommand:";
    return base::startsWithIgnoringCase(url, prefix) &&
           base::equalsIgnoringCase(std::string_view(url).substr(prefix.size()), "quit");
}

} // namespace

int main(int argc, char** argv) {
    // Headless by default: no display needed to run or snapshot a movie.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    tools::CommandLine command(QStringLiteral("swfrun"),
                               QStringLiteral("Runs a movie headless: steps its frames (stopping "
                                              "early when it sends FSCommand quit), prints its "
                                              "trace output, and writes a picture of the last "
                                              "frame."));
    declareOptions(command);
    if (auto exit = command.parse(application.arguments())) return *exit;
    auto parsed = readOptions(command);
    if (auto* problem = std::get_if<QString>(&parsed)) return command.usageError(*problem);
    const auto options = std::get_if<Options>(&parsed);

    tools::InputFile input = tools::readInputFile(options->movie);
    if (!input.ok()) return command.fail(input.error);
    swf::PartialMovie read = swf::readMoviePartially(
        std::make_shared<const std::vector<std::uint8_t>>(std::move(input.bytes)));
    // A damaged movie runs as far as it was read, as the player runs one; without a single tag
    // there is no movie at all.
    if (read.movie.tags.empty())
        return command.fail(tools::displayName(options->movie) + ": not a movie (" +
                            (read.error ? read.error->describe() : std::string("no tags")) + ")");
    if (read.error)
        std::cerr << "swfrun: " << tools::displayName(options->movie) << ": "
                  << read.error->describe() << "\n";
    auto movie = std::make_shared<const swf::Movie>(std::move(read.movie));

    avm1::VirtualClock virtualClock; // outlives the player, whose scripts read it
    display::Player player;
    bool quit = false;
    player.setUrlRequestHandler([&](const std::string& url, const std::string&) {
        if (isQuit(url)) quit = true;
    });
    avm1::ScriptHostOptions scriptOptions;
    if (options->trace)
        scriptOptions.trace = [](std::string_view line) { std::cout << line << "\n"; };
    if (!options->realtime) scriptOptions.clock = virtualClock.source();
    player.attachScriptHost(avm1::createScriptHost(player, std::move(scriptOptions)));
    // The picture is the view: its size is what an unscaled movie lays itself out over, and the
    // movie's own data files are read beside it.
    player.setStageLayout({options->scale, {}});
    if (options->size) player.setViewSize(options->size->width(), options->size->height());
    player.setLoadsAnswerByNextFrame(!options->realtime);
    std::error_code noFolder; // an empty folder then: relative loads fail, absolute ones work
    player.setResourceReader(display::localFileReader(
        options->movie == "-" ? std::filesystem::current_path(noFolder)
                              : std::filesystem::absolute(options->movie, noFolder).parent_path()));

    if (auto loaded = player.load(movie); !loaded) {
        std::cerr << "swfrun: " << loaded.error().describe() << "\n";
        return 1;
    }
    // Frame 1 is shown by loading at time 0; every further frame is one frame interval later.
    const std::chrono::duration<double, std::milli> frameInterval(1000.0 / player.frameRate());
    const auto started = std::chrono::steady_clock::now();
    for (int frame = 1; frame < options->frames && !quit; ++frame) {
        if (options->realtime)
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              frameInterval * frame));
        else
            virtualClock.advance(frameInterval.count());
        player.advanceFrame();
    }
    if (auto error = tools::finishStandardOutput()) return command.fail(*error);

    if (!options->png.empty()) {
        const display::Rect stage = player.stageRect();
        const QSize stageSize(
            std::clamp(int(std::lround(stage.width() / display::kTwipsPerPixel)), 1, kMaxSide),
            std::clamp(int(std::lround(stage.height() / display::kTwipsPerPixel)), 1, kMaxSide));
        const QSize size = options->size.value_or(stageSize);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        render::StageView view;
        render::drawPlayer(painter, player, view, QSizeF(size));
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return command.fail(options->png + ": cannot encode the picture");
        if (auto error = tools::writeOutputFile(
                options->png, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                        std::size_t(png.size()))))
            return command.fail(*error);
    }
    return 0;
}
