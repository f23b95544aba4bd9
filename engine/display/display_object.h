#pragma once
// The base of everything on a display list: placement (matrix, colour transform, depth, name),
// the per-instance properties scripts read and write, bounds, hits and paths.

#include "engine/display/geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace display {

class Player;
class MovieClip;

enum class ObjectKind { MovieClip, Shape, MorphShape, StaticText, EditText, Button };

class DisplayObject {
public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    ObjectKind kind() const { return m_kind; }
    Player& player() const { return m_player; }
    // The clip whose display list holds this object; null for a level's root and for the parts
    // of a button.
    MovieClip* parent() const;
    // The object this one is drawn inside: the parent clip, or the button it is part of.
    DisplayObject* container() const { return m_parent; }
    // The character this object shows; 0 for objects made by script (empty clips, text fields).
    std::uint16_t characterId() const { return m_characterId; }
    int depth() const { return m_depth; }
    const std::string& name() const { return m_name; }
    void setName(std::string name);

    // Placement as scripts and the host see it. Every setter marks the player for redraw only
    // when the value changes, and detaches the property from later timeline moves.
    const Matrix& matrix() const { return m_matrix; }
    void setMatrix(const Matrix& matrix);
    const ColorTransform& colorTransform() const { return m_colorTransform; }
    void setColorTransform(const ColorTransform& transform);

    // Pixels, parent coordinates. A text field's position is its box's top-left corner, which
    // need not be its origin (a placed field's bounds, a field auto-sized to the left).
    double x() const { return (m_matrix.tx + positionOffset().x) / kTwipsPerPixel; }
    double y() const { return (m_matrix.ty + positionOffset().y) / kTwipsPerPixel; }
    void setX(double pixels);
    void setY(double pixels);
    double xScale() const; // percent, negative when mirrored
    double yScale() const;
    double rotation() const; // degrees, -180 to 180
    void setXScale(double percent);
    void setYScale(double percent);
    void setRotation(double degrees);
    double width() const; // pixels, parent coordinates
    double height() const;
    void setWidth(double pixels);
    void setHeight(double pixels);

    // `_alpha` and `_visible` are independent: hiding keeps the alpha, and a hidden object draws
    // nothing and hits nothing whatever its alpha.
    double alpha() const { return m_colorTransform.alphaMult * 100.0; } // percent
    void setAlpha(double percent);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    // Depth+1 .. clipDepth are masked by this object; 0 when it is no mask.
    int clipDepth() const { return m_clipDepth; }

    // A script's mask: any object can clip one other object, wherever both sit on the display
    // list. The mask's fills, placed where the mask is on the stage, are the only part of the
    // masked object drawn and hit; the mask itself is neither drawn nor hit. An object has at
    // most one mask and masks at most one object: a new pairing breaks both old ones. Null
    // clears. The pairing ends when either object leaves the display list.
    DisplayObject* mask() const { return m_mask; }
    DisplayObject* maskedObject() const { return m_masked; }
    void setMask(DisplayObject* mask);
    // Whether this object, as a mask, covers the stage point (twips): its fills count whether
    // or not it is visible.
    bool maskCovers(Point stageTwips) const;
    std::uint16_t ratio() const { return m_ratio; }

    // Bounds in the object's own coordinates (twips), children included.
    virtual Rect localBounds() const = 0;
    // Bounds in the coordinates of `space`; null means the stage.
    Rect boundsIn(const DisplayObject* space) const;
    // The matrix from this object's coordinates to the stage's (twips).
    Matrix worldMatrix() const;
    ColorTransform worldColorTransform() const;
    // This object and every ancestor visible.
    bool visibleOnStage() const;
    // Whether the stage point (twips) falls on this object. With `shapeExact` the drawn area
    // counts, otherwise the bounding box. Hidden objects never hit.
    bool hitTest(Point stageTwips, bool shapeExact) const;

    // "_level0.a.b"
    std::string targetPath() const;
    // "/a/b"; "/" for a level's root.
    std::string slashPath() const;
    // The root clip of this object's level.
    MovieClip* root() const;

    // Tab order settings scripts give (tabIndex, tabEnabled); unset until a script sets them.
    std::optional<int> tabIndex() const { return m_tabIndex; }
    void setTabIndex(std::optional<int> index) { m_tabIndex = index; }
    std::optional<bool> tabEnabled() const { return m_tabEnabled; }
    void setTabEnabled(std::optional<bool> enabled) { m_tabEnabled = enabled; }

    // An opaque slot for the script host's own object; the host clears it when told the object is
    // removed.
    void* scriptData() const { return m_scriptData; }
    void setScriptData(void* data) { m_scriptData = data; }

    // True once the object has left the display list; it is destroyed after the current frame
    // step or host call, so pointers held across that point must be dropped on objectRemoved.
    bool removed() const { return m_removed; }
    // Called as the object leaves the display list: ends its mask pairings.
    void dropMaskPairings();

protected:
    DisplayObject(ObjectKind kind, Player& player, std::uint16_t characterId);
    void markDirty() const;
    // Shape-exact hit in own coordinates (twips); the default is the bounding box.
    virtual bool hitTestLocal(Point local) const;

private:
    friend class MovieClip;
    friend class Button;
    friend class Timeline;
    friend class PlayerImpl;

    void placeMatrix(const Matrix& matrix);
    Point positionOffset() const; // twips
    void placeColorTransform(const ColorTransform& transform);
    void updateScaleCache() const;

    ObjectKind m_kind;
    Player& m_player;
    DisplayObject* m_parent = nullptr;
    std::uint16_t m_characterId;
    int m_depth = 0;
    std::string m_name;
    Matrix m_matrix;
    ColorTransform m_colorTransform;
    bool m_visible = true;
    int m_clipDepth = 0;
    DisplayObject* m_mask = nullptr;
    DisplayObject* m_masked = nullptr;
    std::uint16_t m_ratio = 0;
    std::optional<int> m_tabIndex;
    std::optional<bool> m_tabEnabled;
    void* m_scriptData = nullptr;
    bool m_removed = false;
    // Set when a script moved the object: timeline moves then leave the matrix alone.
    bool m_matrixFromScript = false;
    bool m_colorFromScript = false;
    // At which frame of its parent the timeline placed the object (0: placed by script); a goto
    // keeps an object only if the target frame's placement is the same one.
    int m_placedAtFrame = 0;
    // Scale and rotation kept apart from the matrix so repeated reads and writes do not drift.
    mutable bool m_scaleCacheValid = false;
    mutable double m_xScale = 100, m_yScale = 100, m_rotation = 0;
};

} // namespace display
