#pragma once
// The running movie: the dictionary, the levels with their timelines and display lists, the
// frame clock's steps, the input model (hit tests, button states, focus and tab order, text
// editing) and the host calls. The owner drives it: it calls advanceFrame() at the movie's rate,
// feeds input, and draws (render::drawPlayer) when needsRedraw() says something visible changed.

#include "base/result.h"
#include "engine/display/geometry.h"
#include "engine/display/input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace swf {
struct Movie;
}

namespace display {

class DisplayObject;
class EditText;
class MovieClip;
class ScriptHost;
class PlayerImpl;
struct Library;

enum class Quality { Low, Medium, High, Best };

class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Loads a movie into level 0, replacing whatever was there; the first frame is built (init
    // actions, placements, frame actions) at once. Fails, leaving the player empty, only when the
    // movie has nothing to show (no header); damaged parts are skipped.
    [[nodiscard]] engine::Result<void> load(std::shared_ptr<const swf::Movie> movie);
    // Loads into another level (loadMovieNum); level 0 sets the stage.
    [[nodiscard]] engine::Result<void> loadLevel(int level,
                                                 std::shared_ptr<const swf::Movie> movie);
    void unloadLevel(int level);
    bool loaded() const;

    // The script machine; the player owns it. Attach before load() so the first frame's
    // scripts run.
    void attachScriptHost(std::unique_ptr<ScriptHost> host);
    ScriptHost* scriptHost() const;

    // The movie of level 0.
    Rect stageRect() const; // twips
    double frameRate() const;
    std::uint8_t swfVersion() const;
    std::optional<Rgba> backgroundColor() const; // SetBackgroundColor, if the movie has one
    std::uint16_t maxRecursionDepth() const;     // ScriptLimits, or the defaults
    std::uint16_t scriptTimeoutSeconds() const;

    MovieClip* root() const { return level(0); }
    MovieClip* level(int number) const;
    // The levels in drawing order (lowest number first).
    std::vector<MovieClip*> levels() const;

    // One tick of the frame clock: enterFrame events, every playing timeline moves on, new
    // objects are created, and the queued actions run.
    void advanceFrame();
    // Runs the actions queued by a goto or a placement outside advanceFrame (scripts and host
    // calls do this); advanceFrame and the input entry points call it themselves.
    void runQueuedActions();

    // Drawing is retained: only a change to something visible sets this.
    bool needsRedraw() const;
    void markRedrawn();
    void markDirty();

    // "_level0.a.b", "/a/b", "a.b" and "../x" paths. Relative paths start at `base`, or at
    // level 0's root when `base` is null.
    DisplayObject* resolvePath(std::string_view path, DisplayObject* base = nullptr) const;

    // Host calls (the container's operations). They go to the script host when one is attached;
    // without one, properties and the `text` of text fields still work. They return false when
    // the path names nothing.
    bool setVariable(std::string_view path, std::string_view value);
    std::optional<std::string> getVariable(std::string_view path);
    bool setProperty(std::string_view targetPath, int propertyIndex, std::string_view value);
    std::optional<std::string> getProperty(std::string_view targetPath, int propertyIndex);

    // Script requests for URLs (getURL; fscommand arrives as "FSCommand:cmd" with the argument
    // as target). The owner decides what to do with them.
    using UrlRequestHandler =
        std::function<void(const std::string& url, const std::string& target)>;
    void setUrlRequestHandler(UrlRequestHandler handler);
    void requestUrl(const std::string& url, const std::string& target);

    Quality quality() const;
    void setQuality(Quality quality);
    // Whether the main timeline of each level starts over after its last frame (the Loop
    // setting); clips inside always loop.
    bool loop() const;
    void setLoop(bool loop);

    // --- input: points are stage pixels (the owner maps its widget through the stage view) ---
    void mouseMove(Point stagePixels);
    void mouseDown(Point stagePixels);
    void mouseUp(Point stagePixels);
    // The pointer left the player's area: roll-outs happen, a drag keeps going.
    void mouseLeave();
    // Wheel steps (positive away from the user) go to the text field under the mouse or with the
    // focus, and to Mouse listeners.
    void mouseWheel(int steps);
    void keyDown(const KeyEvent& event);
    void keyUp(const KeyEvent& event);
    // Text the keyboard produced (any Unicode), typed into the focused field.
    void textInput(std::string_view utf8);
    // The player's window gained or lost the keyboard focus.
    void focusIn();
    void focusOut();
    // Tab and Shift-Tab: moves the focus to the next object in tab order. Returns false when the
    // move went past the last (or before the first) object; the focus is then cleared so the
    // owner can hand it to the next control.
    bool tabFocus(bool backwards);
    // Clipboard support for the focused field; copying out of a password field gives nothing.
    std::string copySelection() const;
    std::string cutSelection();
    void paste(std::string_view utf8);
    void selectAll();

    Point mousePosition() const; // stage pixels
    bool mouseButtonDown() const;
    Cursor cursor() const;
    // The object under the mouse that acts as a button, if any.
    DisplayObject* hoveredButton() const;

    // Keyboard focus: a text field, a button, or a clip that acts as one.
    DisplayObject* focus() const;
    // Returns false, and leaves the focus, when the object cannot take it.
    bool setFocus(DisplayObject* object);
    // The yellow focus rectangle is shown for buttons and clips focused by the keyboard while
    // `_focusrect` allows it.
    bool focusRectVisible() const;
    bool focusRectEnabled() const;
    void setFocusRectEnabled(bool enabled);

    // Dragging (startDrag / stopDrag); the constraint is in the parent's pixels.
    void startDrag(DisplayObject& object, bool lockCenter, std::optional<Rect> constraint);
    void stopDrag();
    DisplayObject* draggedObject() const;
    // The object under the dragged one when it was dropped (`_droptarget`), else null.
    DisplayObject* dropTarget() const;

    // The topmost visible object at a stage point (twips), masks respected; null if none.
    DisplayObject* objectAt(Point stageTwips) const;

    // Everything the runtime knows about the loaded movies' characters.
    const Library& library(int level = 0) const;

private:
    friend class PlayerImpl;
    std::unique_ptr<PlayerImpl> m_impl;
};

} // namespace display
