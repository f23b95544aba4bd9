#pragma once
// What the player component needs of the engine: a movie to load, a frame clock to step, host
// calls by path, input in view pixels, and drawing into a view. The component speaks only to
// this, so its own behaviour (settings, persistence, events, window) is tested without a movie.

#include "base/result.h"
#include "engine/display/input.h"

#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QPainter;

namespace control {

// How the stage sits in the view, as the settings spell it.
struct ViewSettings {
    std::string scale = "ShowAll";
    std::string align; // SAlign, "" centres
    std::string windowMode = "Window";
    std::string quality = "High";
    std::optional<std::uint32_t> background; // BGColor as 0xRRGGBB; none keeps the movie's
    double zoom = 1;                         // 1 shows all
    double panX = 0, panY = 0;               // stage pixels
};

class MovieRuntime {
public:
    virtual ~MovieRuntime() = default;

    // A whole SWF file. Fails, leaving nothing loaded, when the bytes are not a movie.
    [[nodiscard]] virtual engine::Result<void> load(std::span<const std::uint8_t> file) = 0;
    virtual void unload() = 0;
    virtual bool loaded() const = 0;
    virtual double frameRate() const = 0;

    // The main timeline; frames count from 0.
    virtual int totalFrames() const = 0;
    virtual int currentFrame() const = 0;
    virtual bool playing() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void gotoFrame(int frame) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void advanceFrame() = 0;

    // Host calls; false or empty when the path names nothing. Texts are UTF-8.
    virtual bool setVariable(std::string_view path, std::string_view value) = 0;
    virtual std::optional<std::string> getVariable(std::string_view path) = 0;
    virtual bool setProperty(std::string_view target, int property, std::string_view value) = 0;
    virtual std::optional<std::string> getProperty(std::string_view target, int property) = 0;
    // Timelines by path: goto, play and stop, and calling a frame's actions in place.
    virtual bool gotoFrameOf(std::string_view target, int frame) = 0;
    virtual bool gotoLabelOf(std::string_view target, std::string_view label) = 0;
    virtual bool callFrameOf(std::string_view target, int frame) = 0;
    virtual bool callLabelOf(std::string_view target, std::string_view label) = 0;
    virtual bool playTarget(std::string_view target) = 0;
    virtual bool stopTarget(std::string_view target) = 0;

    // getURL and fscommand requests from scripts.
    using UrlRequestHandler =
        std::function<void(const std::string& url, const std::string& target)>;
    virtual void setUrlRequestHandler(UrlRequestHandler handler) = 0;

    virtual void setView(const ViewSettings& view) = 0;
    virtual void draw(QPainter& painter, QSizeF viewSize) = 0;
    virtual bool needsRedraw() const = 0;

    // Input; points are view pixels.
    virtual void mouseMove(QPointF at, QSizeF viewSize) = 0;
    virtual void mouseDown(QPointF at, QSizeF viewSize) = 0;
    virtual void mouseUp(QPointF at, QSizeF viewSize) = 0;
    virtual void mouseLeave() = 0;
    virtual void mouseWheel(int steps) = 0;
    virtual void keyDown(const display::KeyEvent& event) = 0;
    virtual void keyUp(const display::KeyEvent& event) = 0;
    virtual void textInput(std::string_view utf8) = 0;
    virtual void focusIn() = 0;
    virtual void focusOut() = 0;
    // False when the move went past the last (or first) object.
    virtual bool tabFocus(bool backwards) = 0;
    virtual std::string copySelection() const = 0;
    virtual std::string cutSelection() = 0;
    virtual void paste(std::string_view utf8) = 0;
    virtual void selectAll() = 0;
    virtual display::Cursor cursor() const = 0;
};

// The engine's runtime: swf reader, display player, script machine, renderer.
std::unique_ptr<MovieRuntime> createEngineRuntime();

} // namespace control
