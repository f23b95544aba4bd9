// swfrun: runs a movie headless. Loads it, steps N frames (stopping early when the movie sends
// "FSCommand:quit"), optionally prints trace output, and writes a PNG of the last frame.
// Scripts see a virtual clock that moves one frame interval per frame, so a run is exact and
// repeatable; --realtime paces the frames by the wall clock and lets scripts see it.
//
//     swfrun [--frames N] [--size WxH] [--scale showall|exactfit|noborder|noscale]
//            [--png FILE] [--trace] [--realtime] MOVIE

#include "base/text.h"
#include "engine/display/player.h"
#include "engine/render/renderer.h"
#include "swf/reader.h"

#include "engine/binding/create_script_host.h"
#include "engine/display/script_host.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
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

void usage() {
    std::cerr
        << "usage: swfrun [--frames N] [--size WxH] [--scale showall|exactfit|noborder|noscale]"
           " [--png FILE] [--trace] [--realtime] MOVIE\n";
}

std::optional<int> parseCount(const std::string& text, int max) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int value = std::stoi(text);
    if (value > max) return std::nullopt;
    return value;
}

std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--frames") {
            auto value = next();
            auto count = value ? parseCount(*value, kMaxFrames) : std::nullopt;
            if (!count) {
                std::cerr << "swfrun: --frames needs a count from 0 to " << kMaxFrames << "\n";
                return std::nullopt;
            }
            options.frames = *count;
        } else if (arg == "--size") {
            auto value = next();
            const auto x = value ? value->find('x') : std::string::npos;
            auto w =
                x != std::string::npos ? parseCount(value->substr(0, x), kMaxSide) : std::nullopt;
            auto h =
                x != std::string::npos ? parseCount(value->substr(x + 1), kMaxSide) : std::nullopt;
            if (!w || !h || *w == 0 || *h == 0) {
                std::cerr << "swfrun: --size needs WxH, each from 1 to " << kMaxSide << "\n";
                return std::nullopt;
            }
            options.size = QSize(*w, *h);
        } else if (arg == "--scale") {
            auto value = next();
            if (!value || (*value != "showall" && *value != "exactfit" && *value != "noborder" &&
                           *value != "noscale")) {
                std::cerr << "swfrun: --scale is one of showall, exactfit, noborder, noscale\n";
                return std::nullopt;
            }
            options.scale = render::parseScaleMode(*value);
        } else if (arg == "--png") {
            auto value = next();
            if (!value || value->empty()) {
                std::cerr << "swfrun: --png needs a file name\n";
                return std::nullopt;
            }
            options.png = *value;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "swfrun: unknown option " << arg << "\n";
            return std::nullopt;
        } else if (options.movie.empty()) {
            options.movie = arg;
        } else {
            std::cerr << "swfrun: only one movie\n";
            return std::nullopt;
        }
    }
    if (options.movie.empty()) return std::nullopt;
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

    const auto options = parseArguments(argc, argv);
    if (!options) {
        usage();
        return 2;
    }

    std::ifstream file(options->movie, std::ios::binary);
    if (!file) {
        std::cerr << "swfrun: cannot open " << options->movie << "\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    swf::PartialMovie read = swf::readMoviePartially(bytes);
    if (read.error) {
        std::cerr << "swfrun: " << options->movie << ": " << read.error->describe() << "\n";
        if (read.movie.tags.empty()) return 1;
    }
    auto movie = std::make_shared<const swf::Movie>(std::move(read.movie));

#ifdef MOVIEHOST_SWFRUN_SCRIPTS
    avm1::VirtualClock virtualClock; // outlives the player, whose scripts read it
#endif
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

    if (auto loaded = player.load(movie); !loaded) {
        std::cerr << "swfrun: " << loaded.error().describe() << "\n";
        return 1;
    }
    // Frame 1 is shown by loading at time 0; every further frame is one frame interval later.
    const std::chrono::duration<double, std::milli> frameInterval(1000.0 / player.frameRate());
    const auto started = std::chrono::steady_clock::now();
    for (int frame = 1; frame < options->frames && !quit; ++frame) {
        if (options->realtime) {
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              frameInterval * frame));
        } else {
#ifdef MOVIEHOST_SWFRUN_SCRIPTS
            virtualClock.advance(frameInterval.count());
#endif
        }
        player.advanceFrame();
    }
    std::cout.flush();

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
        view.scaleMode = options->scale;
        render::drawPlayer(painter, player, view, QSizeF(size));
        painter.end();
        if (!image.save(QString::fromStdString(options->png), "PNG")) {
            std::cerr << "swfrun: cannot write " << options->png << "\n";
            return 1;
        }
    }
    return 0;
}
