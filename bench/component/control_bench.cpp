// The component's costs with the real engine, created through the registry: from creation to
// the first frame drawn (beside a bare Qt window shown and painted the same way), a host call,
// and the processor time an idle movie takes.
// The movie is the generated one, padded to 200 KB with a bitmap that nothing shows (the reader
// and the library still take it in), or a small one when the movie has not been built.

#include "swf/builder.h"
#include "swf/reader.h"
#include "swf/writer.h"
#include "platform/apartment.h"
#include "platform/ole_object.h"
#include "platform/registry.h"
#include "platform/player_interface.h"
#include "platform/stream.h"
#include "controldata/build_settings.h"
#include "controldata/writer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <random>

using namespace platform;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "control_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv); // never destroyed, as Qt prefers
    return *app;
}

std::vector<std::uint8_t> smallStaticMovie() {
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 12);
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill({0, 128, 255})).rectangle(1000, 1000, 4000, 3000);
    movie.place({.depth = 1, .characterId = movie.defineShape(box), .name = "box"}).showFrame();
    return movie.write().value();
}

// `bytes` with an unplaced bitmap of noise before its first frame, so the file reaches `size`.
std::vector<std::uint8_t> paddedTo(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    auto movie = swf::readMovie(bytes);
    if (!movie || bytes.size() >= size) return bytes;
    // Noise of opaque pixels packs into about three bytes a pixel (the alpha bytes go).
    const auto side = static_cast<std::uint16_t>(std::sqrt(double(size - bytes.size()) / 3) + 1);
    std::vector<swf::Rgba> noise(std::size_t(side) * side);
    std::mt19937 random(7);
    for (swf::Rgba& pixel : noise)
        pixel = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 255};
    swf::MovieBuilder padding(7, {0, 20, 0, 20}, 12);
    padding.defineBitmap(side, side, noise);
    swf::Tag bitmap = padding.build().tags.front();
    bitmap.as<swf::DefineBitsLossless>()->id = 65000;
    auto& tags = movie.value().tags;
    auto firstFrame = std::find_if(tags.begin(), tags.end(), [](const swf::Tag& tag) {
        return tag.code == static_cast<std::uint16_t>(swf::TagCode::ShowFrame);
    });
    tags.insert(firstFrame, bitmap);
    auto written = swf::writeMovie(movie.value());
    return written ? std::move(written).value() : bytes;
}

std::vector<std::uint8_t> benchMovie() {
    QFile generated(QStringLiteral(MOVIEHOST_BINARY_DIR "/resources/movie/xxx.swf"));
    if (!generated.open(QIODevice::ReadOnly)) return smallStaticMovie();
    QByteArray bytes = generated.readAll();
    return paddedTo({bytes.begin(), bytes.end()}, 200 * 1024);
}

std::vector<std::uint8_t> blockCarrying(const std::vector<std::uint8_t>& movie) {
    return controldata::writeBlock(
        controldata::buildSettings(controldata::BuildVariant::Embedded, movie));
}
const std::vector<std::uint8_t>& benchBlock() {
    static const std::vector<std::uint8_t> block = blockCarrying(benchMovie());
    return block;
}
const std::vector<std::uint8_t>& staticBlock() {
    static const std::vector<std::uint8_t> block = blockCarrying(smallStaticMovie());
    return block;
}

struct Session {
    ComPtr<IShockwaveFlash> player;
    std::unique_ptr<QWidget> host;

    bool start(const std::vector<std::uint8_t>& block = benchBlock()) {
        if (failed(createInstance(CLSID_ShockwaveFlash, player))) return false;
        auto stream = createMemoryStream(block);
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

// The yardstick: a bare Qt window of the player's size, made, shown and painted once.
void BM_BareWindowFirstPaint(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(862, 533);
        window->show();
        window->repaint();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindowFirstPaint)->Unit(benchmark::kMillisecond);

// Creation, settings with the carried movie, activation in the same window, and the first frame
// painted.
void BM_CreateToFirstFrame(benchmark::State& state) {
    setUp();
    state.counters["movie_bytes"] = double(benchMovie().size());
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
        if (percent != 100) {
            state.SkipWithError("the movie did not load");
            return;
        }
        widgetOf(window)->repaint(); // the first frame, drawn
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

// Processor time per second of wall time while a movie sits in its window: a static one, and
// the generated form, whose focus display runs a script at every frame.
void idleProcessorShare(benchmark::State& state, const std::vector<std::uint8_t>& block) {
    setUp();
    Session session;
    if (!session.start(block)) {
        state.SkipWithError("the component could not be brought up");
        return;
    }
    // The event loop alone, as a program runs it (QTest::qWait would poll).
    auto runEventLoop = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runEventLoop(500); // let the first frames settle
    for (auto _ : state) {
        std::clock_t before = std::clock();
        runEventLoop(2000);
        double share = double(std::clock() - before) / CLOCKS_PER_SEC / 2;
        state.counters["cpu_percent"] = share * 100;
    }
    session.stop();
}
void BM_IdleStaticMovie(benchmark::State& state) {
    idleProcessorShare(state, staticBlock());
}
BENCHMARK(BM_IdleStaticMovie)->Iterations(2)->Unit(benchmark::kMillisecond);
void BM_IdleGeneratedForm(benchmark::State& state) {
    idleProcessorShare(state, benchBlock());
}
BENCHMARK(BM_IdleGeneratedForm)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
