#pragma once
// What the movie shows an assistive technology: a tree of accessible objects read off the display
// list. Text fields, buttons and the scripts' components are objects; plain clips only group what
// they hold. A script names and describes an object through its `_accProps` (name, description,
// shortcut; `silent` hides the object with everything in it, `forceSimple` hides what it holds),
// and a component describes itself through its accessibility implementation (`_accImpl`), which
// answers for the object and for numbered parts of it (a list's rows).
//
// The tree is a snapshot: the owner takes one when the movie may have changed and compares it
// with the last to report what changed.

#include "engine/display/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace display {

class DisplayObject;
class Player;

// Roles and state flags use the numbers of the platform accessibility API that components are
// written against, so an implementation's answers are read as they stand.
namespace accessible_role {
inline constexpr int kGraphic = 0x28;
inline constexpr int kStaticText = 0x29;
inline constexpr int kText = 0x2A;
inline constexpr int kPushButton = 0x2B;
inline constexpr int kCheckButton = 0x2C;
inline constexpr int kRadioButton = 0x2D;
inline constexpr int kList = 0x21;
inline constexpr int kListItem = 0x22;
inline constexpr int kGrouping = 0x14;
} // namespace accessible_role

namespace accessible_state {
inline constexpr std::uint32_t kUnavailable = 0x1;
inline constexpr std::uint32_t kSelected = 0x2;
inline constexpr std::uint32_t kFocused = 0x4;
inline constexpr std::uint32_t kChecked = 0x10;
inline constexpr std::uint32_t kReadOnly = 0x40;
inline constexpr std::uint32_t kInvisible = 0x8000;
inline constexpr std::uint32_t kFocusable = 0x100000;
inline constexpr std::uint32_t kSelectable = 0x200000;
inline constexpr std::uint32_t kProtected = 0x20000000;
} // namespace accessible_state

// What the scripts say about one display object.
struct ScriptAccessibility {
    // `_accProps`
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> shortcut;
    bool silent = false;
    bool forceSimple = false;
    // `_accImpl`: the component's own answers for itself (part 0) and its parts.
    struct Part {
        int id = 0;
        int role = 0;
        std::uint32_t state = 0;
        std::string name;
        std::string value;
        std::string defaultAction;
    };
    std::optional<Part> implementation;
    std::vector<Part> parts;
};

struct AccessibleNode {
    const DisplayObject* object = nullptr;
    int part = 0; // 0 the object itself, else the implementation's part number
    int role = accessible_role::kGraphic;
    std::uint32_t state = 0;
    std::string name;
    std::string description;
    std::string shortcut;
    std::string value;         // a text field's text (never a password field's), a part's value
    std::string defaultAction; // empty: none
    Rect bounds;               // stage pixels
    std::vector<AccessibleNode> children;

    // Identity across snapshots: the same object and part.
    bool sameObject(const AccessibleNode& other) const {
        return object == other.object && part == other.part;
    }
};

// The accessible objects of every level, in display order.
std::vector<AccessibleNode> describeAccessibility(Player& player);

// Does what a click on the object (or part) would: a button is pressed and released, a
// component runs its implementation's default action. False when the object has none or left.
bool doAccessibleDefaultAction(Player& player, const DisplayObject* object, int part);

} // namespace display
