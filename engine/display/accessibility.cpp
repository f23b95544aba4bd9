/*
 * Builds a tree of what an assistive technology can be told about the movie, and carries out
 * default actions on its objects. A Describer walks the clips of each level, asks the script host
 * what the scripts say about a child, and combines that with what the object's kind shows. The
 * focus is marked in a second pass, once the nesting is complete. An action names an object from
 * an earlier tree, so it is looked up again on the display list before use.
 */
#include "engine/display/accessibility.h"

#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/input_model.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/script_host.h"

#include <functional>

namespace display {

namespace {

namespace role = accessible_role;
namespace state = accessible_state;

Rect stagePixels(const DisplayObject& object) {
    const Rect twips = object.boundsIn(nullptr);
    return {twips.xMin / kTwipsPerPixel, twips.yMin / kTwipsPerPixel, twips.xMax / kTwipsPerPixel,
            twips.yMax / kTwipsPerPixel};
}

class Describer {
public:
    explicit Describer(Player& player)
        : m_player(player)
        , m_input(player.input())
        , m_scripts(player.scriptHost()) {}

    void walk(const MovieClip& clip, std::vector<AccessibleNode>& into) {
        for (DisplayObject* child : clip.children())
            if (!child->removed()) describe(*child, into);
    }

private:
    void describe(DisplayObject& object, std::vector<AccessibleNode>& into) {
        const ScriptAccessibility told = m_scripts.accessibility(object);
        if (told.silent) return;

        AccessibleNode node;
        node.object = &object;
        node.bounds = stagePixels(object);
        if (!object.visibleOnStage()) node.state |= state::kInvisible;
        // A component is focusable when it or a part of it (a text input's field) takes the
        // keyboard focus.
        if (holdsFocusable(object)) node.state |= state::kFocusable;
        // exposed decides whether the object gets a node, descend whether a clip's contents are
        // gathered below that node.
        bool exposed = true;
        bool descend = false;

        if (told.implementation) {
            // The component speaks for itself and for its parts; what it is made of stays inside.
            const ScriptAccessibility::Part& self = *told.implementation;
            node.role = self.role;
            node.state |= self.state;
            node.name = self.name;
            node.value = self.value;
            node.defaultAction = self.defaultAction;
            for (const ScriptAccessibility::Part& part : told.parts) {
                AccessibleNode child;
                child.object = &object;
                child.part = part.id;
                child.role = part.role;
                // A part takes over just the invisible flag of its component: state 0x2 under a
                // hidden one becomes 0x8002, while focusable stays with the component.
                child.state = part.state | (node.state & state::kInvisible);
                child.name = part.name;
                child.value = part.value;
                child.defaultAction = part.defaultAction;
                // Parts report no bounds of their own, so they carry the whole component's.
                child.bounds = node.bounds;
                node.children.push_back(std::move(child));
            }
        } else if (object.kind() == ObjectKind::EditText) {
            const auto& field = static_cast<const EditText&>(object);
            if (field.editable()) {
                node.role = role::kText;
                if (field.password())
                    node.state |= state::kProtected; // its characters stay in the movie
                else
                    node.value = field.text();
            } else {
                node.role = role::kStaticText;
                node.state |= state::kReadOnly;
                node.name = field.text();
                // An empty label is left out unless a script names it.
                exposed = !node.name.empty() || told.name;
            }
        } else if (m_input.actsAsButton(object)) {
            node.role = role::kPushButton;
            node.defaultAction = "Press";
        } else if (object.kind() == ObjectKind::MovieClip) {
            // A clip is a group only when a script names it; otherwise its objects belong to the
            // group around it.
            exposed = told.name || told.description;
            node.role = role::kGrouping;
            descend = !told.forceSimple;
            // The contents go straight into the caller's list, so an unnamed clip adds no level to
            // the tree. With forceSimple set, an unnamed clip falls through instead and nothing of
            // it is listed.
            if (!exposed && !told.forceSimple) {
                walk(static_cast<const MovieClip&>(object), into);
                return;
            }
        } else {
            exposed = told.name || told.description;
        }
        if (!exposed) return;
        // Script text comes last, so it replaces a name taken from the field or the
        // implementation, even with an empty string.
        if (told.name) node.name = *told.name;
        if (told.description) node.description = *told.description;
        if (told.shortcut) node.shortcut = *told.shortcut;
        if (descend) walk(static_cast<const MovieClip&>(object), node.children);
        into.push_back(std::move(node));
    }

    bool holdsFocusable(const DisplayObject& object) const {
        if (m_input.canTakeFocus(object)) return true;
        if (object.kind() != ObjectKind::MovieClip) return false;
        for (const DisplayObject* child : static_cast<const MovieClip&>(object).children())
            if (!child->removed() && holdsFocusable(*child)) return true;
        return false;
    }

    Player& m_player;
    InputModel& m_input;
    ScriptHost& m_scripts;
};

// The focus belongs to the innermost object that holds the focused one (a component's text
// field is focused as the component).
bool markFocus(std::vector<AccessibleNode>& nodes, const DisplayObject* focus) {
    for (AccessibleNode& node : nodes) {
        // Parts carry the component's object pointer and would match as well; skipping them puts
        // the focus on the component.
        if (node.part != 0) continue;
        bool holds = false;
        for (const DisplayObject* o = focus; o && !holds; o = o->container())
            holds = o == node.object;
        if (!holds) continue;
        // A deeper match wins, and returning true keeps the nodes above from being flagged too.
        if (!markFocus(node.children, focus)) node.state |= accessible_state::kFocused;
        return true;
    }
    return false;
}

} // namespace

std::vector<AccessibleNode> describeAccessibility(Player& player) {
    std::vector<AccessibleNode> nodes;
    Describer describer(player);
    for (MovieClip* root : player.levels())
        describer.walk(*root, nodes);
    markFocus(nodes, player.input().focus());
    return nodes;
}

bool doAccessibleDefaultAction(Player& player, const DisplayObject* object, int part) {
    // The object may have left since the snapshot: only one still on the display counts.
    DisplayObject* live = nullptr;
    // Matches by address alone, since the object passed in may already be destroyed; later steps
    // use live instead.
    std::function<void(const MovieClip&)> find = [&](const MovieClip& clip) {
        for (DisplayObject* child : clip.children()) {
            if (live) return;
            if (child == object)
                live = child;
            else if (child->kind() == ObjectKind::MovieClip)
                find(static_cast<const MovieClip&>(*child));
        }
    };
    for (MovieClip* root : player.levels())
        find(*root);
    if (!live || live->removed()) return false;
    bool done = player.scriptHost().accessibleDefaultAction(*live, part);
    // A press applies to the whole object, so it stands in only for part 0 when the scripts did
    // nothing.
    if (!done && part == 0 && player.input().actsAsButton(*live))
        done = player.input().press(*live);
    // Runs what the action queued before the caller gets its answer.
    player.runQueuedActions();
    return done;
}

} // namespace display
