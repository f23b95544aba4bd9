#pragma once
// A timeline with its own display list: the root of each level, every placed sprite, and the
// empty clips scripts create. Children are ordered by depth, lowest (furthest back) first.

#include "engine/display/characters.h"
#include "engine/display/display_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace display {

class EditText;
class Graphics;
struct FrameDefinition;
struct Library;
struct Placement;
struct SpriteDefinition;

class MovieClip final : public DisplayObject {
public:
    // Depths are as scripts see them: the timeline's depth d sits at d - 16384, and scripts'
    // own objects at 0 and above (where removeMovieClip may remove them).
    static constexpr int kTimelineDepthOffset = -16384;
    static constexpr int kMaxScriptDepth = 1048575;

    MovieClip(Player& player, std::uint16_t characterId, const SpriteDefinition& definition);
    ~MovieClip() override;

    // Frames are numbered from 1.
    int currentFrame() const { return m_currentFrame; }
    int totalFrames() const;
    int framesLoaded() const { return totalFrames(); }
    bool playing() const { return m_playing; }
    const std::string& currentLabel() const;
    void play();
    void stop();
    // Goes to `frame` (clamped to the timeline), rebuilding the display list as the timeline
    // holds it there, and queues that frame's actions. Going to the current frame does nothing.
    void gotoFrame(int frame, bool andPlay);
    // False, and nothing changes, when no frame has that label.
    bool gotoLabel(std::string_view label, bool andPlay);
    void nextFrame();
    void prevFrame();
    // The frame with this label, or 0.
    int frameOfLabel(std::string_view label) const;
    // Queues the actions of `frame` to run on this clip where it stands: the playhead and the
    // display list stay as they are. False, and nothing is queued, when there is no such frame.
    bool callFrame(int frame);

    bool isLevelRoot() const { return parent() == nullptr; }
    int level() const { return m_level; }

    // The display list.
    const std::vector<DisplayObject*>& children() const { return m_childrenByDepth; }
    DisplayObject* childAtDepth(int depth) const;
    // The child with this instance name; `caseSensitive` follows the movie's version.
    DisplayObject* childByName(std::string_view name, bool caseSensitive = true) const;
    int nextHighestDepth() const;

    // Script-side construction. Each returns null when the depth or the name is not acceptable
    // (an unknown export name, a negative or absurd depth). An object already at the depth is
    // removed first.
    MovieClip* attachMovie(std::string_view exportName, std::string newName, int depth);
    MovieClip* createEmptyMovieClip(std::string newName, int depth);
    // Copies this clip (same character, placement and clip actions) into its parent.
    MovieClip* duplicate(std::string newName, int depth);
    EditText* createTextField(std::string newName, int depth, double x, double y, double width,
                              double height);
    // Removes an object that a script may remove: one placed by script, not by the timeline.
    void removeFromParent();
    static void removeFromParent(DisplayObject& object);
    // Moves this object to `depth` in its parent, swapping with whatever sits there.
    void swapDepths(int depth);
    static void swapDepths(DisplayObject& object, int depth);

    // The drawing API of scripts (lineStyle, beginFill, moveTo, ...), drawn under the children.
    Graphics& graphics();
    const Graphics* graphicsIfAny() const { return m_graphics.get(); }

    // Buttons-made-of-clips: whether a press on the clip should count (set by scripts).
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool useHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool use) { m_useHandCursor = use; }
    // A clip whose shape replaces this one's for mouse hits (`hitArea`).
    DisplayObject* hitArea() const { return m_hitArea; }
    void setHitArea(DisplayObject* area) { m_hitArea = area; }
    bool trackAsMenu() const { return m_trackAsMenu; }
    void setTrackAsMenu(bool track) { m_trackAsMenu = track; }
    // `focusEnabled`: the clip can take the keyboard focus though it handles no button events.
    bool focusEnabled() const { return m_focusEnabled; }
    void setFocusEnabled(bool enabled) { m_focusEnabled = enabled; }

    // The export name of this clip's character, empty when it has none.
    std::string_view exportName() const;
    // The onClipEvent blocks of its placement; null when it has none.
    const std::vector<ClipAction>* clipActions() const { return m_clipActions; }

    Rect localBounds() const override;

protected:
    bool hitTestLocal(Point local) const override;

private:
    friend class Player;
    friend class PlayerImpl;
    friend class Button;

    void insertChild(std::unique_ptr<DisplayObject> child, int depth);
    // Takes the child off the list and hands it to the player for destruction at a safe point.
    void removeChild(DisplayObject& child);
    std::unique_ptr<DisplayObject> takeChild(DisplayObject& child);
    void reorder();
    // The frame clock's step for this timeline (children are stepped by the player).
    void advance();
    // Shows frame 1 of a new clip.
    void showFirstFrame();
    // Enters the next frame by applying its changes in order.
    void stepTo(int frame);
    // Enters any frame by working out what the timeline holds there and changing the list to match.
    void rebuildTo(int frame);
    void enterFrameScripts(int frame);
    void applyChange(const Placement& placement, bool remove, int frame);
    DisplayObject* placeNew(const Placement& placement, int frame);
    void updatePlaced(DisplayObject& object, const Placement& placement);
    int nestingDepth() const;

    const Library* m_library = nullptr;
    const SpriteDefinition* m_definition;
    // The onClipEvent blocks of the placement (library data); null when it has none.
    const std::vector<ClipAction>* m_clipActions = nullptr;
    int m_level = 0;
    int m_currentFrame = 0;
    bool m_playing = true;
    bool m_enabled = true;
    bool m_useHandCursor = true;
    bool m_trackAsMenu = false;
    bool m_focusEnabled = false;
    DisplayObject* m_hitArea = nullptr;
    std::vector<std::unique_ptr<DisplayObject>> m_owned;
    std::vector<DisplayObject*> m_childrenByDepth;
    std::unique_ptr<Graphics> m_graphics;
    // Whether the frame's init actions already ran (they run on the first visit only).
    std::vector<bool> m_visited;
};

} // namespace display
