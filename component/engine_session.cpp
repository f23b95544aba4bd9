// Movie sessions over the engine: the swf reader decodes, display::Player runs the timelines,
// answers the host calls and keeps the input model, the script machine runs the actions, render
// draws.

#include "base/text.h"
#include "component/movie_session.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/input_model.h"
#include "engine/display/local_files.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_view.h"
#include "swf/reader.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace control {
namespace {

// Matching ignores case, and a word that is not listed gives High instead of an error, so a
// misspelt quality still yields a usable setting.
display::Quality qualityFrom(std::string_view name) {
    auto is = [&](std::string_view word) { return base::equalsIgnoringCase(name, word); };
    if (is("low") || is("autolow")) return display::Quality::Low;
    if (is("medium")) return display::Quality::Medium;
    if (is("best")) return display::Quality::Best;
    return display::Quality::High;
}

// Whether an image drawn at the view's size lands on the device's pixels one for one: no scale,
// no rotation, a whole-pixel offset and one device pixel per pixel. Drawn otherwise, the movie
// would look different from the one drawn in place.
bool drawsPixelForPixel(QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy()) && painter.device() &&
           painter.device()->devicePixelRatio() == 1;
}

class EngineSession final : public MovieSession {
public:
    // The player is made whole (script host, quality, URL requests) before the movie's first
    // frame runs, so that frame's scripts see the settings.
    EngineSession(const ViewSettings& view, SessionCallbacks callbacks) {
        m_player.setUrlRequestHandler(std::move(callbacks.onUrlRequest));
        avm1::ScriptHostOptions scripts;
        // An empty callback stays empty when moved, so the test also decides whether onTimeLimit
        // is set at all. The two-way answer is translated because the engine side has its own
        // enum.
        if (auto ask = std::move(callbacks.onSlowScript))
            scripts.onTimeLimit = [ask = std::move(ask)] {
                return ask() == SlowScriptAnswer::LetItRun ? avm1::TimeLimitAnswer::Continue
                                                           : avm1::TimeLimitAnswer::Abort;
            };
        m_player.attachScriptHost(avm1::createScriptHost(m_player, std::move(scripts)));
        // Comes before the stage settings handler is installed further down, so these opening
        // settings cannot be reported back as if a script had changed them.
        setView(view);
        if (!callbacks.movieFolder.empty())
            m_player.setResourceReader(display::localFileReader(callbacks.movieFolder));
        if (auto told = std::move(callbacks.onStageSettings))
            m_player.setStageSettingsHandler([this, told = std::move(told)] {
                // The layout is read when the handler runs, not when it is installed, so the
                // callback gets the values as they are after the change, the scale mode and
                // alignment turned back into names.
                const display::StageLayout layout = m_player.stageLayout();
                told({std::string(display::hostScaleModeName(layout.scaleMode)),
                      display::stageAlignName(layout.align), m_player.showMenu()});
            });
    }

    engine::Result<void> load(std::shared_ptr<const std::vector<std::uint8_t>> file) {
        // A decoding error leaves the function here, with nothing loaded into the player.
        ENGINE_TRY_ASSIGN(swf::Movie movie, swf::readMovie(std::move(file)));
        return m_player.load(std::make_shared<const swf::Movie>(std::move(movie)));
    }

    double frameRate() const override { return m_player.frameRate(); }

    int totalFrames() const override { return root().totalFrames(); }
    // Host frames start at 0 and engine frames at 1, so the engine's frame 1 reads as 0.
    int currentFrame() const override { return root().currentFrame() - 1; }
    bool playing() const override { return root().playing(); }
    void play() override {
        root().play();
        m_player.markDirty();
    }
    void stop() override { root().stop(); }
    void gotoFrame(int frame) override {
        // The reverse shift: 0 becomes 1. The timeline's playing state is handed over so that a
        // jump does not start or stop it, and the queued actions run before the host gets control
        // back.
        root().gotoFrame(frame + 1, root().playing());
        m_player.runQueuedActions();
    }
    void setLoop(bool loop) override { m_loop = loop; }
    void advanceFrame() override {
        display::MovieClip& main = root();
        // Without looping the main timeline rests on its last frame; clips inside still play.
        if (!m_loop && main.playing() && main.currentFrame() >= main.totalFrames()) main.stop();
        m_player.advanceFrame();
    }

    display::HostCalls& hostCalls() override { return m_player; }

    void setView(const ViewSettings& settings) override {
        m_player.setStageLayout(
            {render::parseScaleMode(settings.scale), display::stageAlignNamed(settings.align)});
        m_view.windowMode = render::parseWindowMode(settings.windowMode);
        m_view.background.reset();
        if (settings.background) {
            std::uint32_t rgb = *settings.background;
            m_view.background = display::Rgba{static_cast<std::uint8_t>(rgb >> 16),
                                              static_cast<std::uint8_t>(rgb >> 8),
                                              static_cast<std::uint8_t>(rgb), 255};
        }
        m_view.zoom = settings.zoom;
        m_view.panX = settings.panX;
        m_view.panY = settings.panY;
        m_player.setQuality(qualityFrom(settings.quality));
        m_player.setShowMenu(settings.menu);
        if (!settings.size.isEmpty()) setViewSize(settings.size);
        m_player.markDirty();
    }
    void setViewSize(QSizeF size) override { m_player.setViewSize(size.width(), size.height()); }
    void draw(QPainter& painter, QSizeF viewSize) override {
        const QImage ahead = std::exchange(m_drawnAhead, QImage());
        if (!ahead.isNull() && !m_player.needsRedraw() && QSizeF(ahead.size()) == viewSize &&
            drawsPixelForPixel(painter)) {
            painter.drawImage(QPointF(0, 0), ahead);
            return;
        }
        render::drawPlayer(painter, m_player, m_view, viewSize);
        m_player.markRedrawn();
    }
    void drawAhead(QSize viewSize) override {
        if (viewSize.isEmpty()) return;
        // An opaque movie covers its view, and goes to the window as plain copies of rows; a
        // transparent one keeps its coverage, and the window blends it over the host's pixels.
        const bool transparent = m_view.windowMode == render::WindowMode::Transparent;
        QImage frame(viewSize,
                     transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (frame.isNull()) return; // no memory for a view that size: drawn in place
        if (transparent) frame.fill(Qt::transparent);
        QPainter painter(&frame);
        render::drawPlayer(painter, m_player, m_view, QSizeF(viewSize));
        painter.end();
        m_player.markRedrawn();
        m_drawnAhead = std::move(frame);
    }
    bool needsRedraw() const override { return m_player.needsRedraw(); }
    display::Point toStage(QPointF at, QSizeF viewSize) const override {
        bool invertible = false;
        QTransform toView = render::stageToView(m_player, m_view, viewSize);
        QPointF stage = toView.inverted(&invertible).map(at);
        if (!invertible) return {};
        return {stage.x(), stage.y()};
    }
    display::WindowInput& input() override { return m_player.input(); }
    QRectF toView(const display::Rect& stage, QSizeF viewSize) const override {
        if (stage.empty()) return {};
        const QTransform toView = render::stageToView(m_player, m_view, viewSize);
        return toView.mapRect(
            QRectF(QPointF(stage.xMin, stage.yMin), QPointF(stage.xMax, stage.yMax)));
    }

    std::vector<display::AccessibleNode> accessibility() override {
        return display::describeAccessibility(m_player);
    }
    bool accessibleDefaultAction(const display::DisplayObject* object, int part) override {
        return display::doAccessibleDefaultAction(m_player, object, part);
    }
    void setAccessibilityActive(bool active) override { m_player.setAccessibilityActive(active); }

private:
    // A loaded player always has its main timeline.
    display::MovieClip& root() const { return *m_player.root(); }

    display::Player m_player;
    render::StageView m_view;
    QImage m_drawnAhead; // the frame drawAhead made, until the next draw
    bool m_loop = true;
};

} // namespace

// The session gets its settings and callbacks first and loads second. If the load fails, the
// unique_ptr destroys the session on the way out and the caller receives just the error.
SessionOpener engineSessions() {
    return [](std::shared_ptr<const std::vector<std::uint8_t>> file, const ViewSettings& view,
              SessionCallbacks callbacks) -> engine::Result<std::unique_ptr<MovieSession>> {
        auto session = std::make_unique<EngineSession>(view, std::move(callbacks));
        ENGINE_TRY(session->load(std::move(file)));
        return std::unique_ptr<MovieSession>(std::move(session));
    };
}

} // namespace control
