// Drawing cost of a stage like the product's: 550 by 400 with 40 shapes (a third of them
// gradients) and 15 edit texts, drawn into 860 by 531 pixels at quality High; the repaint of an
// unchanged idle stage; and the engine's memory for that movie.

#include "engine/display/player.h"
#include "engine/render/frame_cache.h"
#include "engine/render/renderer.h"
#include "swf/builder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

// Sizes are in twips, 20 to a pixel, so 11000 by 8000 is the 550 by 400 stage. Everything goes
// into one frame at depths 1 to 55, shapes first, so the edit fields lie above them.
std::shared_ptr<const swf::Movie> busyStage() {
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 12);
    movie.setBackgroundColor({255, 255, 255});
    std::uint16_t depth = 1;
    for (int i = 0; i < 40; ++i) {
        swf::ShapeBuilder shape;
        // Eight columns and five rows of 1200 by 1400 boxes with gaps of 100. The last, i = 39,
        // starts at 9300, 6300 and ends at 10500, 7700, still inside the stage.
        const std::int32_t x = (i % 8) * 1300 + 200, y = (i / 8) * 1500 + 300;
        if (i % 3 == 0) {
            shape.setFill0(
                shape.addLinearGradient(swf::ShapeBuilder::gradientBox({x, x + 1200, y, y + 1400}),
                                        {{0, {0xEE, 0xEE, 0xEE}}, {255, {0x33, 0x66, 0x99}}}));
        } else {
            shape.setFill0(
                shape.addSolidFill({std::uint8_t(40 + i * 5), 120, std::uint8_t(200 - i * 4)}));
        }
        shape.setLine(shape.addLineStyle(20, {0xC4, 0xCC, 0xCC}));
        // A rounded rectangle as one closed path: each curve rounds a 100-twip corner, and the
        // last one ends at the starting point, so the outline leaves no gap for the fill.
        shape.moveTo(x + 100, y)
            .lineTo(x + 1100, y)
            .curveTo(x + 1200, y, x + 1200, y + 100)
            .lineTo(x + 1200, y + 1300)
            .curveTo(x + 1200, y + 1400, x + 1100, y + 1400)
            .lineTo(x + 100, y + 1400)
            .curveTo(x, y + 1400, x, y + 1300)
            .lineTo(x, y + 100)
            .curveTo(x, y, x + 100, y);
        movie.place({.depth = depth++, .characterId = movie.defineShape(shape)});
    }
    for (int i = 0; i < 15; ++i) {
        swf::DefineEditText field;
        field.bounds = {0, 2000, 0, 440};
        field.flags = swf::EditHasText | (i % 4 == 0 ? swf::EditPassword : 0) | swf::EditBorder;
        field.fontHeight = 240;
        field.textColor = swf::Rgba{0, 0, 0, 255};
        field.initialText = "Field number " + std::to_string(i);
        const auto id = movie.defineEditText(field);
        movie.place(
            {.depth = depth++,
             .characterId = id,
             .name = "field" + std::to_string(i),
             .matrix = swf::Matrix::translation((i % 5) * 2150 + 100, (i / 5) * 2600 + 600)});
    }
    movie.showFrame();
    return std::make_shared<const swf::Movie>(movie.build());
}

render::StageView productView() {
    render::StageView view;
    view.windowMode = render::WindowMode::Transparent;
    view.background = display::Rgba{255, 255, 255, 255};
    return view;
}

// Whole-process resident size from the kernel's status file. stol skips the blanks after the label
// and stops before the unit; the result is 0 if the line is not found.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The player is never advanced, so each round draws the same frame in full. A failed load marks
// the run as skipped, and the timed loop then does not run.
void drawStage(benchmark::State& state) {
    display::Player player;
    if (!player.load(busyStage()).ok()) state.SkipWithError("movie did not load");
    player.setQuality(display::Quality::High);
    QImage target(860, 531, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each round starts from clear pixels, or blended edges would build up over the previous
        // drawing. The clearing is part of the measured time.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        render::drawPlayer(painter, player, productView(), QSizeF(860, 531));
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawStage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void idleRepaint(benchmark::State& state) {
    display::Player player;
    if (!player.load(busyStage()).ok()) state.SkipWithError("movie did not load");
    render::FrameCache cache;
    QImage window(860, 531, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&window);
    // The first paint has to render, so it is done before the timed loop.
    cache.paint(painter, player, productView(), window.size());
    for (auto _ : state) {
        player.advanceFrame();
        cache.paint(painter, player, productView(), window.size());
    }
    // One render at the start; every idle repaint after it is a blit.
    state.counters["renders"] = cache.renderCount();
}
BENCHMARK(idleRepaint)->Unit(benchmark::kMicrosecond);

// The figure is the growth in resident size while player and target are both alive, so it includes
// the image's 860 * 531 * 4 bytes, about 1.7 MB.
void engineMemory(benchmark::State& state) {
    for (auto _ : state) {
        const long before = residentKilobytes();
        auto player = std::make_unique<display::Player>();
        if (!player->load(busyStage()).ok()) state.SkipWithError("movie did not load");
        QImage target(860, 531, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        render::drawPlayer(painter, *player, productView(), QSizeF(860, 531));
        painter.end();
        state.counters["engine_MB"] = double(residentKilobytes() - before) / 1024.0;
    }
}
// One iteration, because a second could reuse pages the first left resident and show less growth.
BENCHMARK(engineMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which chooses its platform when it is
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
