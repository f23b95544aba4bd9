// The component's costs with the real engine, created through the registry: from creation to
// the first frame drawn, a host call, and the processor time an idle static movie takes.
// The movie is the generated one (about 200 KB) when it has been built, else a small one.

#include "engine/swf/builder.h"
#include "platform/apartment.h"
#include "platform/ole_object.h"
#include "platform/registry.h"
#include "platform/shockwave_flash.h"
#include "platform/stream.h"
#include "player/controldata/build_settings.h"
#include "player/controldata/writer.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace platform;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "control_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv); // never destroyed, as Qt prefers
    return *app;
}

std::vector<std::uint8_t> benchMovie() {
    QFile generated(QStringLiteral(MOVIEHOST_BINARY_DIR "/resources/movie/xxx.swf"));
    if (generated.open(QIODevice::ReadOnly)) {
        QByteArray bytes = generated.readAll();
        return {bytes.begin(), bytes.end()};
    }
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 12);
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill({0, 128, 255})).rectangle(1000, 1000, 4000, 3000);
    movie.place({.depth = 1, .characterId = movie.defineShape(box), .name = "box"}).showFrame();
    return movie.write().value();
}

std::vector<std::uint8_t> embeddedBlock() {
    static const std::vector<std::uint8_t> block = controldata::writeBlock(
        controldata::buildSettings(controldata::BuildVariant::Embedded, benchMovie()));
    return block;
}

struct Session {
    ComPtr<IShockwaveFlash> player;
    std::unique_ptr<QWidget> host;

    bool start() {
        if (failed(createInstance(CLSID_ShockwaveFlash, player))) return false;
        auto stream = createMemoryStream(embeddedBlock());
        if (failed(player.as<IPersistStreamInit>()->load(stream.get()))) return false;
        host = std::make_unique<QWidget>();
        host->resize(862, 533);
        if (failed(
                player.as<IOleObject>()->activateInPlace(handleOf(host.get()), {1, 1, 861, 532})))
            return false;
        host->show();
        return true;
    }
    void stop() {
        if (player) player.as<IOleObject>()->close();
        player.reset();
        host.reset();
    }
};

void setUp() {
    application();
    (void)initializeApartment();
}

// Creation, settings with the carried movie, activation, and the first frame painted.
void BM_CreateToFirstFrame(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        Session session;
        if (!session.start()) {
            state.SkipWithError("the component could not be brought up");
            return;
        }
        HWND window = nullptr;
        session.player.as<IOleObject>()->getWindow(&window);
        std::int32_t percent = 0;
        session.player->PercentLoaded(&percent); // finishes the load
        widgetOf(window)->repaint();             // the first frame, drawn
        state.PauseTiming();
        session.stop();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateToFirstFrame)->Unit(benchmark::kMillisecond);

// The host's two calls of one button, on a loaded movie.
void BM_HostCall(benchmark::State& state) {
    setUp();
    Session session;
    if (!session.start()) {
        state.SkipWithError("the component could not be brought up");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            session.player->SetVariable(u"_level0.usernameInput.label.text", u"zarvelle"));
        benchmark::DoNotOptimize(session.player->TSetProperty(u"_level0.usernameInput", 6, u"50"));
    }
    session.stop();
}
BENCHMARK(BM_HostCall)->Unit(benchmark::kMicrosecond);

// Processor time per second of wall time while the movie sits idle in its window.
void BM_IdleProcessorShare(benchmark::State& state) {
    setUp();
    Session session;
    if (!session.start()) {
        state.SkipWithError("the component could not be brought up");
        return;
    }
    QTest::qWait(500); // let the first frames settle
    for (auto _ : state) {
        std::clock_t before = std::clock();
        QTest::qWait(1000);
        double share = double(std::clock() - before) / CLOCKS_PER_SEC;
        state.counters["cpu_percent"] = share * 100;
    }
    session.stop();
}
BENCHMARK(BM_IdleProcessorShare)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
