// Reads arbitrary bytes as a movie, plays a few frames with mouse and key input, and draws each
// frame offscreen: no movie may crash the player, hang it, or grow its memory without bound.
#include "engine/binding/create_script_host.h"
#include "engine/display/input_model.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "engine/render/renderer.h"
#include "swf/reader.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

constexpr int kFrames = 4;

// Input the way a user gives it, varied by the frame so buttons see over, down, up and out.
void sendInput(display::Player& player, int frame) {
    const double x = 5 + 37 * frame, y = 5 + 23 * frame;
    player.input().mouseMove({x, y});
    player.input().mouseDown({x, y});
    player.input().mouseMove({x + 3, y + 2});
    player.input().mouseUp({x + 3, y + 2});
    if (frame % 2) player.input().mouseLeave();
    player.input().mouseWheel(frame % 2 ? 1 : -1);
    const display::KeyEvent keys[] = {{display::key::kTab, 0},
                                      {65 + frame, std::uint32_t('a' + frame)},
                                      {display::key::kEnter, '\r'},
                                      {display::key::kLeft, 0},
                                      {display::key::kBackspace, 8}};
    for (const display::KeyEvent& key : keys) {
        player.input().keyDown(key);
        player.input().keyUp(key);
    }
    player.input().textInput("x\xC3\xA9");
}

} // namespace

// The system font library keeps what it looks up (each font family a movie names) for the
// life of the process and never frees it: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Drawing text needs the application's font database; the offscreen platform needs no
    // display. The application lives for the whole run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    // The font database fills its caches on first use and keeps them for the process: fill them
    // here, so the leak check of the first input that draws text does not count them.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (const char* family : {"sans", "serif", "monospace", "Liberation Sans"}) {
        painter.setFont(QFont(family, 12));
        painter.drawText(0, 20, "Ag\xC3\xA9");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::PartialMovie read = swf::readMoviePartially(std::span<const std::uint8_t>(data, size));
    if (read.movie.tags.empty()) return 0;
    auto movie = std::make_shared<const swf::Movie>(std::move(read.movie));

    display::Player player;
    avm1::ScriptHostOptions options;
    options.recursionLimit = 64;
    options.timeoutSeconds = 1;
    options.instructionBudget = 20000;
    options.heapBytes = std::size_t(64) << 20;
    options.maxStringBytes = std::size_t(1) << 20;
    player.attachScriptHost(avm1::createScriptHost(player, std::move(options)));
    if (!player.load(movie)) return 0;

    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < kFrames; ++frame) {
        sendInput(player, frame);
        image.fill(Qt::white);
        QPainter painter(&image);
        render::drawPlayer(painter, player, {}, QSizeF(image.size()));
        painter.end();
        player.advanceFrame();
    }
    return 0;
}
