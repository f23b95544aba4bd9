// The movie runtime over the engine: the swf reader decodes, display::Player runs the timelines
// and the input model, the script machine runs the actions, render draws.

#include "base/text.h"
#include "component/movie_runtime.h"
#include "engine/binding/create_script_host.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_view.h"
#include "swf/reader.h"


#include <QPainter>
#include <algorithm>

namespace control {
namespace {

// Case is ignored and anything unlisted, including an empty setting, falls through to High.
// "AutoLow" gives Low, while "autohigh" has no test of its own and reaches High by the
// fall-through.
display::Quality qualityFrom(std::string_view name) {
    auto is = [&](std::string_view word) { return base::equalsIgnoringCase(name, word); };
    if (is("low") || is("autolow")) return display::Quality::Low;
    if (is("medium")) return display::Quality::Medium;
    if (is("best")) return display::Quality::Best;
    return display::Quality::High;
}

// Wraps one player that may be absent: there is none before load, after unload or after a load
// that failed halfway. Methods that reach into the movie therefore test loaded() first and
// otherwise do nothing or answer 0, -1, false or empty text, so callers need no check of their
// own. Frame numbers count from 0 on this side and from 1 in the engine, so they shift by one
// here.
class EngineRuntime final : public MovieRuntime {
public:
    engine::Result<void> load(std::span<const std::uint8_t> file) override {
        // A file that cannot be decoded returns here, before m_player is touched, so the movie
        // shown so far stays.
        auto movie = swf::readMovie(file);
        if (!movie) return movie.error();
        auto player = std::make_unique<display::Player>();
        // The lambda reads m_urlHandler when a request arrives instead of copying it now, so
        // setUrlRequestHandler may be called before or after load.
        player->setUrlRequestHandler([this](const std::string& url, const std::string& target) {
            if (m_urlHandler) m_urlHandler(url, target);
        });
        // The script host and the quality are set before the player's load below, so whatever that
        // load runs already finds them in place.
        player->attachScriptHost(avm1::createScriptHost(*player));
        player->setQuality(qualityFrom(m_viewSettings.quality));
        // The new player replaces the old one only once it has something to show.
        m_player = std::move(player);
        auto loaded = m_player->load(std::make_shared<const swf::Movie>(std::move(movie.value())));
        // By now the old player is gone. Dropping the new one too makes loaded() false, instead of
        // leaving a player with half a movie.
        if (!loaded) {
            m_player.reset();
            return loaded.error();
        }
        return {};
    }

    void unload() override {
        m_player.reset();
    }
    bool loaded() const override {
        return m_player && m_player->loaded();
    }
    double frameRate() const override {
        return loaded() ? m_player->frameRate() : 0;
    }

    int totalFrames() const override {
        return loaded() ? m_player->root()->totalFrames() : 0;
    }
    int currentFrame() const override {
        // The engine's frame 1 is reported as 0, which keeps -1 free to mean that there is no
        // movie.
        return loaded() ? m_player->root()->currentFrame() - 1 : -1;
    }
    bool playing() const override {
        return loaded() && m_player->root()->playing();
    }
    void play() override {
        if (!loaded()) return;
        m_player->root()->play();
        m_player->markDirty();
    }
    void stop() override {
        if (loaded()) m_player->root()->stop();
    }
    void gotoFrame(int frame) override {
        if (!loaded()) return;
        display::MovieClip* root = m_player->root();
        // Handing over the current playing() state keeps a running timeline running and a stopped
        // one stopped. A host's frame 4 is passed on as 5, and the actions queued by the jump run
        // before the call returns.
        root->gotoFrame(frame + 1, root->playing());
        m_player->runQueuedActions();
    }
    void setLoop(bool loop) override {
        // Only stored: advanceFrame reads it before each step, so a change takes effect with the
        // next frame.
        m_loop = loop;
    }
    void advanceFrame() override {
        if (!loaded()) return;
        // The stop has to precede the player's step. At frame 10 of 10 with looping off, stepping
        // first would already have taken the main timeline off its last frame.
        display::MovieClip* root = m_player->root();
        // Without looping the main timeline rests on its last frame; clips inside still play.
        if (!m_loop && root->playing() && root->currentFrame() >= root->totalFrames()) root->stop();
        m_player->advanceFrame();
    }

    bool setVariable(std::string_view path, std::string_view value) override {
        return loaded() && m_player->setVariable(path, value);
    }
    std::optional<std::string> getVariable(std::string_view path) override {
        if (!loaded()) return std::nullopt;
        return m_player->getVariable(path);
    }
    bool setProperty(std::string_view target, int property, std::string_view value) override {
        return loaded() && m_player->setProperty(target, property, value);
    }
    std::optional<std::string> getProperty(std::string_view target, int property) override {
        if (!loaded()) return std::nullopt;
        return m_player->getProperty(target, property);
    }

    bool gotoFrameOf(std::string_view target, int frame) override {
        display::MovieClip* clip = clipAt(target);
        if (!clip) return false;
        // Unlike gotoFrame above, this passes false instead of the clip's own playing state.
        clip->gotoFrame(frame + 1, false);
        m_player->runQueuedActions();
        return true;
    }
    bool gotoLabelOf(std::string_view target, std::string_view label) override {
        display::MovieClip* clip = clipAt(target);
        return runQueuedActionsIf(clip && clip->gotoLabel(label, false));
    }
    // TCallFrame numbers frames from 0, like TGotoFrame.
    bool callFrameOf(std::string_view target, int frame) override {
        display::MovieClip* clip = clipAt(target);
        return runQueuedActionsIf(clip && clip->callFrame(frame + 1));
    }
    bool callLabelOf(std::string_view target, std::string_view label) override {
        display::MovieClip* clip = clipAt(target);
        // frameOfLabel's result goes to callFrame as it is. The shift by one in callFrameOf is for
        // host numbers and would be wrong here.
        return runQueuedActionsIf(clip && clip->callFrame(clip->frameOfLabel(label)));
    }
    bool playTarget(std::string_view target) override {
        display::MovieClip* clip = clipAt(target);
        if (!clip) return false;
        clip->play();
        return true;
    }
    bool stopTarget(std::string_view target) override {
        display::MovieClip* clip = clipAt(target);
        if (!clip) return false;
        clip->stop();
        return true;
    }

    void setUrlRequestHandler(UrlRequestHandler handler) override {
        m_urlHandler = std::move(handler);
    }

    void setView(const ViewSettings& settings) override {
        // The settings are kept even when there is no player, because load takes the quality from
        // them for the next one.
        m_viewSettings = settings;
        m_view.scaleMode = render::parseScaleMode(settings.scale);
        m_view.alignment = render::parseAlignment(settings.align);
        m_view.windowMode = render::parseWindowMode(settings.windowMode);
        // Cleared first, so that settings without a background remove the colour of an earlier
        // call.
        m_view.background.reset();
        if (settings.background) {
            // The colour is packed as 0xRRGGBB. For 0x336699 the shift by 16 leaves 0x33, the
            // shift by 8 leaves 0x3366, which the cast cuts to 0x66, and the last cast keeps 0x99.
            // Alpha is fixed at 255.
            std::uint32_t rgb = *settings.background;
            m_view.background = display::Rgba{static_cast<std::uint8_t>(rgb >> 16),
                                              static_cast<std::uint8_t>(rgb >> 8),
                                              static_cast<std::uint8_t>(rgb), 255};
        }
        m_view.zoom = settings.zoom;
        m_view.panX = settings.panX;
        m_view.panY = settings.panY;
        if (m_player) {
            m_player->setQuality(qualityFrom(settings.quality));
            m_player->markDirty();
        }
    }
    void draw(QPainter& painter, QSizeF viewSize) override {
        if (!loaded()) return;
        render::drawPlayer(painter, *m_player, m_view, viewSize);
        m_player->markRedrawn();
    }
    bool needsRedraw() const override {
        return loaded() && m_player->needsRedraw();
    }

    void mouseMove(QPointF at, QSizeF viewSize) override {
        if (loaded()) m_player->mouseMove(toStage(at, viewSize));
    }
    void mouseDown(QPointF at, QSizeF viewSize) override {
        if (loaded()) m_player->mouseDown(toStage(at, viewSize));
    }
    void mouseUp(QPointF at, QSizeF viewSize) override {
        if (loaded()) m_player->mouseUp(toStage(at, viewSize));
    }
    void mouseLeave() override {
        if (loaded()) m_player->mouseLeave();
    }
    void mouseWheel(int steps) override {
        if (loaded()) m_player->mouseWheel(steps);
    }
    void keyDown(const display::KeyEvent& event) override {
        if (loaded()) m_player->keyDown(event);
    }
    void keyUp(const display::KeyEvent& event) override {
        if (loaded()) m_player->keyUp(event);
    }
    void textInput(std::string_view utf8) override {
        if (loaded()) m_player->textInput(utf8);
    }
    void focusIn() override {
        if (loaded()) m_player->focusIn();
    }
    void focusOut() override {
        if (loaded()) m_player->focusOut();
    }
    bool tabFocus(bool backwards) override {
        // False covers both a movie that did not take the focus and no movie at all.
        return loaded() && m_player->tabFocus(backwards);
    }
    std::string copySelection() const override {
        return loaded() ? m_player->copySelection() : "";
    }
    std::string cutSelection() override {
        return loaded() ? m_player->cutSelection() : "";
    }
    void paste(std::string_view utf8) override {
        if (loaded()) m_player->paste(utf8);
    }
    void selectAll() override {
        if (loaded()) m_player->selectAll();
    }
    display::Cursor cursor() const override {
        return loaded() ? m_player->cursor() : display::Cursor::Arrow;
    }

private:
    // A goto or call that took place has queued its frame's actions: run them now, as a host
    // call expects its effects to be visible when it returns.
    bool runQueuedActionsIf(bool tookPlace) {
        // A true tookPlace implies that clipAt found a clip, hence that m_player exists, so the
        // call needs no check.
        if (tookPlace) m_player->runQueuedActions();
        return tookPlace;
    }
    // Null for three cases the callers treat alike: no movie, a path that resolves to nothing, and
    // a path to an object that is not a movie clip, which the cast filters out.
    display::MovieClip* clipAt(std::string_view target) const {
        if (!loaded()) return nullptr;
        return dynamic_cast<display::MovieClip*>(m_player->resolvePath(target));
    }

    // Runs a window position backwards through the stage-to-view transform, using the same m_view
    // that draw uses, so a click meets what is painted under it. It dereferences m_player, so
    // callers test loaded() first. A transform without an inverse, as when the view has collapsed
    // to nothing, gives the stage origin.
    display::Point toStage(QPointF at, QSizeF viewSize) const {
        bool invertible = false;
        QTransform toView = render::stageToView(*m_player, m_view, viewSize);
        QPointF stage = toView.inverted(&invertible).map(at);
        if (!invertible) return {};
        return {stage.x(), stage.y()};
    }

    std::unique_ptr<display::Player> m_player;
    ViewSettings m_viewSettings;
    render::StageView m_view;
    bool m_loop = true;
    // Held here and not in the player, so it outlives every load and unload.
    UrlRequestHandler m_urlHandler;
};

} // namespace

std::unique_ptr<MovieRuntime> createEngineRuntime() {
    return std::make_unique<EngineRuntime>();
}

} // namespace control
