#pragma once
// The running movie: the dictionary, the levels with their timelines and display lists, the
// frame clock's steps, the input model (input()) and the host calls. The owner drives it: it
// calls advanceFrame() at the movie's rate, feeds input, and draws (render::drawPlayer) when
// needsRedraw() says something visible changed.

#include "base/result.h"
#include "engine/display/geometry.h"
#include "engine/display/host_calls.h"
#include "engine/display/local_files.h"
#include "engine/display/stage_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swf {
struct Movie;
}

namespace display {

class DisplayObject;
class InputModel;
class MovieClip;
class ScriptHost;
class PlayerImpl;
struct Library;

enum class Quality { Low, Medium, High, Best };

class Player final : public HostCalls {
public:
    Player();
    ~Player() override;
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
    // scripts run. Until one is attached (or after attaching none) the player has a host that
    // runs nothing and holds no variables.
    void attachScriptHost(std::unique_ptr<ScriptHost> host);
    ScriptHost& scriptHost() const;

    // The movie of level 0.
    Rect stageRect() const; // twips

    // How the stage sits in the view. The scripts (Stage.scaleMode, Stage.align) and the owner's
    // settings (Scale, SAlign) set this one state; a change marks the view for drawing.
    StageLayout stageLayout() const;
    void setStageLayout(const StageLayout& layout);
    // Whether the context menu offers the playback commands (Stage.showMenu; the Menu setting).
    bool showMenu() const;
    void setShowMenu(bool show);
    // Called after every change of the layout or the menu setting, whoever made it, so an owner
    // keeping settings of its own can follow the scripts' changes.
    void setStageSettingsHandler(std::function<void()> handler);
    // The view's size in pixels; until the owner gives one it is the stage's own. A new size
    // while the stage is not scaled runs the scripts' Stage.onResize listeners.
    void setViewSize(double width, double height);
    // Stage.width and Stage.height: the stage's size in pixels, or the view's when the stage
    // is not scaled (noScale), since the movie then lays itself out over the whole view.
    double scriptStageWidth() const;
    double scriptStageHeight() const;
    double frameRate() const;
    std::uint8_t swfVersion() const;
    std::optional<Rgba> backgroundColor() const; // SetBackgroundColor, if the movie has one
    std::uint16_t maxRecursionDepth() const;     // ScriptLimits, or the defaults
    std::uint16_t scriptTimeoutSeconds() const;

    MovieClip* root() const { return level(0); }
    MovieClip* level(int number) const;
    // Moves on whenever a clip's children by name could answer differently (a child added,
    // removed, renamed, or moved in depth): scripts that remember where a name led check it.
    const std::uint64_t& childNamesVersion() const;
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

    // Host calls (the container's operations): variables and properties through the script
    // host, timelines by path. False or nothing when no movie is loaded.
    bool setVariable(std::string_view path, std::string_view value) override;
    std::optional<std::string> getVariable(std::string_view path) override;
    bool setProperty(std::string_view targetPath, int propertyIndex,
                     std::string_view value) override;
    std::optional<std::string> getProperty(std::string_view targetPath, int propertyIndex) override;
    bool gotoFrameOf(std::string_view targetPath, int frame) override;
    bool gotoLabelOf(std::string_view targetPath, std::string_view label) override;
    bool callFrameOf(std::string_view targetPath, int frame) override;
    bool callLabelOf(std::string_view targetPath, std::string_view label) override;
    bool playTarget(std::string_view targetPath) override;
    bool stopTarget(std::string_view targetPath) override;

    // Script requests for URLs (getURL; fscommand arrives as "FSCommand:cmd" with the argument
    // as target). The owner decides what to do with them.
    using UrlRequestHandler =
        std::function<void(const std::string& url, const std::string& target)>;
    void setUrlRequestHandler(UrlRequestHandler handler);
    void requestUrl(const std::string& url, const std::string& target);

    // The scripts' data loads (XML.load, LoadVars.load). The owner says where the data comes
    // from; without a reader every load fails. A request never waits: the reader runs on a worker
    // thread, and `done` runs on the player's thread at the first frame tick after the read is
    // over, with the bytes or, when they cannot be had, nothing.
    void setResourceReader(ResourceReader reader);
    using ResourceDone = std::function<void(std::optional<std::vector<std::uint8_t>>)>;
    void requestResource(std::string url, ResourceDone done);
    // For runs that must come out the same every time (a headless run on a virtual clock): each
    // frame tick waits for the reads in flight, so every load answers on the first tick after
    // it was asked.
    void setLoadsAnswerByNextFrame(bool wait);

    Quality quality() const;
    void setQuality(Quality quality);
    // Whether the main timeline of each level starts over after its last frame (the Loop
    // setting); clips inside always loop.
    bool loop() const;
    void setLoop(bool loop);

    // Hit tests, button states, focus, text editing, dragging: what the window's input drives.
    InputModel& input();
    const InputModel& input() const;

    // Whether an assistive technology reads the movie (the scripts' Accessibility.isActive); the
    // owner, who hears from the platform, says so.
    bool accessibilityActive() const;
    void setAccessibilityActive(bool active);
    // Scripts changed what they tell assistive technologies (Accessibility.updateProperties):
    // counts up, so the owner can see that the description needs taking again.
    void noteAccessibilityChanged();
    std::uint64_t accessibilityChanges() const;

    // Everything the runtime knows about the loaded movies' characters.
    const Library& library(int level = 0) const;

private:
    friend class PlayerImpl;
    std::unique_ptr<PlayerImpl> m_impl;
};

} // namespace display
