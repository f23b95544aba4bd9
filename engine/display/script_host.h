#pragma once
// What the runtime asks of the script machine. The display runtime never knows how scripts run:
// it hands over action blocks, reports objects created and removed, and forwards events; the
// script side (avm1) implements this and acts back on the display objects through their public
// API. Every call happens on the thread that drives the Player, and the script side must return
// (its own time and recursion limits apply) rather than throw.

#include "engine/display/accessibility.h"
#include "engine/display/characters.h"

#include <optional>
#include <string>
#include <string_view>

namespace display {

class DisplayObject;
class EditText;
class MovieClip;

// Where an action block comes from; the block runs with `target` as its timeline.
enum class ActionOrigin {
    Frame,     // DoAction of a frame of `target`
    Init,      // DoInitAction, target = the level's root
    Button,    // a button's condition actions, target = the button's parent clip
    ClipEvent, // an onClipEvent block of a placed clip, target = that clip
    Construct, // the construct-event block of a placed clip, before its class initialises it
};

// Events the script side may have handlers for (onEnterFrame, onPress, ...).
enum class ObjectEvent {
    Load,
    Unload,
    EnterFrame,
    MouseDown,
    MouseUp,
    MouseMove,
    KeyDown,
    KeyUp,
    Press,
    Release,
    ReleaseOutside,
    RollOver,
    RollOut,
    DragOver,
    DragOut,
    Data,
    Changed,  // text fields: the user changed the text
    Scroller, // text fields: scroll or maxscroll changed
};

// Events for the script side's global listeners (Key, Mouse, Stage).
enum class BroadcastEvent { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, MouseWheel, Resize };

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    virtual void runActions(MovieClip& target, ActionBytes actions, ActionOrigin origin) = 0;

    // Object lifecycle. For a placed or attached clip the order is: objectCreated (the object is
    // on its parent's list and named), the construct actions if it has any, the clip's first
    // frame (its own children placed, its frame actions queued), objectConstructed (registered
    // classes run their constructor now, with the children in place), then the Load event.
    virtual void objectCreated(DisplayObject& object) = 0;
    virtual void objectConstructed(DisplayObject& object) = 0;
    // The object left the display list earlier (removed() is true since then, and its unload
    // handlers have run) and is about to be destroyed: drop every pointer to it. Also called for
    // objects the script side was never told of; ignore those.
    virtual void objectRemoved(DisplayObject& object) = 0;

    // Runs the handler the script side keeps for `event` on `object` (onEnterFrame, onPress,
    // ...); onClipEvent blocks are run by the runtime itself through runActions.
    virtual void dispatchEvent(DisplayObject& object, ObjectEvent event) = 0;
    // Whether scripts gave `object` handlers that make it act as a button (onPress, onRelease,
    // onRollOver, ...), so the mouse treats it like one.
    virtual bool handlesButtonEvents(const DisplayObject& object) = 0;
    // Global listeners. `value` is the key code (KeyEvent::code) for KeyDown and KeyUp, the
    // wheel steps for MouseWheel, 0 otherwise.
    virtual void broadcast(BroadcastEvent event, int value) = 0;
    // The keyboard focus moved (either side may be null); the script side calls onKillFocus,
    // onSetFocus and Selection's listeners.
    virtual void focusChanged(DisplayObject* from, DisplayObject* to) = 0;

    // Text fields bound to a variable (`variable`): read before drawing, written after editing.
    virtual std::optional<std::string> readVariable(MovieClip& scope, std::string_view name) = 0;
    virtual void writeVariable(MovieClip& scope, std::string_view name, std::string_view value) = 0;

    // Host calls by path (the container's SetVariable, GetVariable, TSetProperty, TGetProperty).
    // Return false when the path names nothing.
    virtual bool setVariable(std::string_view path, std::string_view value) = 0;
    virtual std::optional<std::string> getVariable(std::string_view path) = 0;
    virtual bool setProperty(std::string_view targetPath, int propertyIndex,
                             std::string_view value) = 0;
    virtual std::optional<std::string> getProperty(std::string_view targetPath,
                                                   int propertyIndex) = 0;

    // What the scripts say about `object` for assistive technologies (its `_accProps` and a
    // component's `_accImpl`); a host without scripts says nothing.
    virtual ScriptAccessibility accessibility(DisplayObject&) { return {}; }
    // Runs a component's default action for one of its parts (0: itself); false when it has none.
    virtual bool accessibleDefaultAction(DisplayObject&, int /*part*/) { return false; }
};

} // namespace display
