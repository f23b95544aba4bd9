#pragma once
// One loaded movie, as the player component drives it. Opening a movie gives a session; no
// session means no movie, so nothing here asks whether a movie is loaded. The session hands out
// the engine's own parts where the component only passes calls on (the host calls by path, the
// window's input) and speaks for itself where the component adds something (frames counted from
// 0, looping, the view). The component's behaviour is tested over a stand-in session.

#include "base/result.h"
#include "engine/display/accessibility.h"
#include "engine/display/geometry.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QPainter;

namespace display {
class HostCalls;
class WindowInput;
} // namespace display

namespace control {

// How the stage sits in the view, as the settings spell it.
struct ViewSettings {
    std::string scale = "ShowAll";
    std::string align; // SAlign, "" centres
    std::string windowMode = "Window";
    std::string quality = "High";
    std::optional<std::uint32_t> background; // BGColor as 0xRRGGBB; none keeps the movie's
    bool menu = true;                        // the context menu's playback commands
    double zoom = 1;                         // 1 shows all
    double panX = 0, panY = 0;               // stage pixels
    // The view's size in pixels, which the movie's scripts see when the stage is not scaled;
    // empty when not known yet (the stage's own size stands in).
    QSizeF size;

    bool operator==(const ViewSettings&) const = default;
};

// What the movie's scripts may change of the settings (Stage.scaleMode, Stage.align,
// Stage.showMenu), spelled as the settings spell them.
struct StageSettings {
    std::string scale;
    std::string align;
    bool menu = true;
};

class MovieSession {
public:
    virtual ~MovieSession() = default;

    virtual double frameRate() const = 0;

    // The main timeline; frames count from 0.
    virtual int totalFrames() const = 0;
    virtual int currentFrame() const = 0;
    virtual bool playing() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void gotoFrame(int frame) = 0;
    // Without looping the main timeline rests on its last frame; clips inside still play.
    virtual void setLoop(bool loop) = 0;
    // One tick of the frame clock.
    virtual void advanceFrame() = 0;

    // SetVariable, TSetProperty, TGotoFrame, ...: the movie's own path calls.
    virtual display::HostCalls& hostCalls() = 0;

    virtual void setView(const ViewSettings& view) = 0;
    // The view was resized (pixels).
    virtual void setViewSize(QSizeF size) = 0;
    virtual void draw(QPainter& painter, QSizeF viewSize) = 0;
    // Draws what the movie shows now into an image of `viewSize` pixels, which the next draw()
    // at that size puts on the screen instead of drawing again, as long as nothing has changed
    // meanwhile. A movie opened in the background has its first frame ready this way when its
    // window first paints. May do nothing (the movie is then drawn in place).
    virtual void drawAhead(QSize viewSize) = 0;
    virtual bool needsRedraw() const = 0;
    // A point of the view (pixels) on the stage (stage pixels), where the window's input goes.
    virtual display::Point toStage(QPointF at, QSizeF viewSize) const = 0;
    virtual display::WindowInput& input() = 0;
    // A rectangle of the stage (stage pixels) in the view's pixels.
    virtual QRectF toView(const display::Rect& stage, QSizeF viewSize) const = 0;

    // What assistive technologies see of the movie (bounds in stage pixels), and what they can
    // do to it: the default action of an object, or of a part of a component.
    virtual std::vector<display::AccessibleNode> accessibility() = 0;
    virtual bool accessibleDefaultAction(const display::DisplayObject* object, int part) = 0;
    // Whether an assistive technology is connected, as the movie's scripts ask.
    virtual void setAccessibilityActive(bool active) = 0;
};

// getURL and fscommand requests from the movie's scripts.
using UrlRequestHandler = std::function<void(const std::string& url, const std::string& target)>;

// What to do with a script that has run past the movie's time limit: stop it (the movie goes on)
// or let it run for another period.
enum class SlowScriptAnswer { StopScript, LetItRun };

// What a session asks of the component while its scripts run.
struct SessionCallbacks {
    UrlRequestHandler onUrlRequest;
    // Asked, in the middle of the script, each time a script passes the time limit; none stops
    // the script. Nothing may call into the session until it returns.
    std::function<SlowScriptAnswer()> onSlowScript;
    // The scripts changed the stage settings. Called as the change is made, perhaps in the middle
    // of a script: the component only takes note.
    std::function<void(const StageSettings&)> onStageSettings;
    // The movie's location, against which the scripts' relative loads (XML.load, LoadVars.load)
    // are read; empty when the movie came from no file.
    std::string movieFolder;
};

// Opens a whole SWF file as a session shown through `view`. Fails when the bytes are not a movie.
// The file is shared rather than copied: the decoded movie keeps viewing its bytes (actions,
// images, sounds).
using SessionOpener = std::function<engine::Result<std::unique_ptr<MovieSession>>(
    std::shared_ptr<const std::vector<std::uint8_t>> file, const ViewSettings& view,
    SessionCallbacks callbacks)>;

// Sessions over the engine: swf reader, display player, script machine, renderer.
SessionOpener engineSessions();

} // namespace control
