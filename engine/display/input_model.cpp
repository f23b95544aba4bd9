/*
 * Turns mouse, keyboard and focus input from the window into queued button actions, clip events
 * and script broadcasts for the movie. Mouse handlers first store the pointer in twips, then
 * hit-test the display tree through buttonAt, and updateHover turns changes in what lies there
 * into roll-over, roll-out and drag events. Keys and text go to the object in m_focus, which
 * changeFocus switches. Hover, press, drag, selection and focus are held as plain object pointers,
 * so forget must run before such an object goes away. The window's handlers change this state
 * first, queue events next and call m_player.settle() last.
 */
#include "engine/display/input_model.h"

#include "engine/display/button.h"
#include "engine/display/edit_text.h"
#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "engine/display/player_impl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace display {

namespace {

// Non-finite coordinates become 0 and the rest are held within 1e7 pixels either way, so the
// matrix and hit-test arithmetic that follows never starts from NaN or infinity. An infinite x
// gives 0, not the limit.
Point toTwips(Point pixels) {
    auto clean = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0; };
    return {clean(pixels.x) * kTwipsPerPixel, clean(pixels.y) * kTwipsPerPixel};
}

// Visits a clip before its children, depth first. The same visitor object is passed down by
// reference, so anything it captures is shared across the whole walk.
template <class F> void forEachClip(MovieClip& clip, F&& visit) {
    visit(clip);
    for (DisplayObject* child : clip.children())
        if (child->kind() == ObjectKind::MovieClip)
            forEachClip(static_cast<MovieClip&>(*child), visit);
}

// Button key codes (DefineButton2 CondKeyPress) from a key event.
int buttonKeyCode(const KeyEvent& e) {
    // Named keys are matched before the character is looked at, so Enter gives 13 whether or not
    // the event carries a character.
    switch (e.code) {
    case key::kLeft:
        return 1;
    case key::kRight:
        return 2;
    case key::kHome:
        return 3;
    case key::kEnd:
        return 4;
    case key::kInsert:
        return 5;
    case key::kDelete:
        return 6;
    case key::kBackspace:
        return 8;
    case key::kEnter:
        return 13;
    case key::kUp:
        return 14;
    case key::kDown:
        return 15;
    case key::kPageUp:
        return 16;
    case key::kPageDown:
        return 17;
    case key::kTab:
        return 18;
    case key::kEscape:
        return 19;
    default:
        break;
    }
    // Other keys count by character, not by key code: 'a' gives 97 and 'A' gives 65. Anything
    // outside printable ASCII, such as 233, gives 0, which keyDown takes as "no button code" and
    // skips its search.
    return e.character >= 32 && e.character <= 126 ? int(e.character) : 0;
}

} // namespace

// A Button counts while it is enabled. An enabled clip counts if one of its clip actions listens
// for a press, release, roll or drag event, or else if the script host reports a handler. The
// events of the clip's own actions are checked first, so the host is asked only when they don't
// settle it.
bool InputModel::actsAsButton(const DisplayObject& object) const {
    if (object.kind() == ObjectKind::Button) return static_cast<const Button&>(object).enabled();
    if (object.kind() != ObjectKind::MovieClip) return false;
    const auto& clip = static_cast<const MovieClip&>(object);
    if (!clip.enabled()) return false;
    if (clip.clipActions())
        for (const ClipAction& action : *clip.clipActions())
            if (action.events & (kClipPress | kClipRelease | kClipReleaseOutside | kClipRollOver |
                                 kClipRollOut | kClipDragOver | kClipDragOut))
                return true;
    return m_player.scriptHost->handlesButtonEvents(object);
}

namespace {

// The topmost object under `p` that `accept` takes, searching the children of `clip` from the
// front; masks hide what they do not cover.
DisplayObject* topmostIn(const MovieClip& clip, Point p,
                         const std::function<bool(const DisplayObject&)>& accept,
                         bool descendIntoAccepted) {
    // The child list runs from back to front, so it is walked in reverse and the first hit is the
    // topmost one.
    const auto& children = clip.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject* child = *it;
        // Objects that serve as masks, by clip depth or by being assigned to another object, are
        // not hit themselves.
        if (!child->visible() || child->clipDepth() > 0 || child->maskedObject()) continue;
        if (child->mask() && !child->mask()->maskCovers(p)) continue;
        // A masked child counts only where its mask is.
        const DisplayObject* mask = nullptr;
        // Among the siblings below the child, the last clip layer whose range reaches it wins.
        // Clip depths lack the timeline offset that depth() includes, so it is added: a layer with
        // clip depth 5 covers children up to depth 5 + kTimelineDepthOffset.
        for (auto m = children.begin(); m != children.end() && (*m)->depth() < child->depth(); ++m)
            if ((*m)->clipDepth() > 0 &&
                child->depth() <= (*m)->clipDepth() + MovieClip::kTimelineDepthOffset)
                mask = *m;
        if (mask && !mask->hitTest(p, true)) continue;
        if (accept(*child)) {
            // A clip with a hit area is tested by that area's shape, but the clip itself is still
            // what gets returned.
            const DisplayObject* area = child;
            if (child->kind() == ObjectKind::MovieClip && static_cast<MovieClip*>(child)->hitArea())
                area = static_cast<MovieClip*>(child)->hitArea();
            if (area->hitTest(p, true)) return child;
            // Without descendIntoAccepted an accepted object stands for its whole subtree: when
            // the point misses it, buttons nested inside are not tried either.
            if (!descendIntoAccepted) continue;
        }
        // A clip that yields nothing does not block the search; the loop goes on to the siblings
        // behind it.
        if (child->kind() == ObjectKind::MovieClip)
            if (DisplayObject* found =
                    topmostIn(static_cast<MovieClip&>(*child), p, accept, descendIntoAccepted))
                return found;
    }
    return nullptr;
}

} // namespace

// Finds text fields as well as buttons, so a field lying in front of a button shields it. Callers
// must therefore check the kind of the result before treating it as a button.
DisplayObject* InputModel::buttonAt(Point p) const {
    const auto& levels = m_player.levels;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!it->second.root || !it->second.root->visible()) continue;
        auto accept = [this](const DisplayObject& o) {
            if (actsAsButton(o)) return true;
            if (o.kind() == ObjectKind::EditText) {
                const auto& field = static_cast<const EditText&>(o);
                return field.editable() || field.selectable();
            }
            return false;
        };
        // Passing false makes a clip that acts as a button take the mouse for everything inside
        // it, including nested buttons.
        if (DisplayObject* found = topmostIn(*it->second.root, p, accept, false)) return found;
    }
    return nullptr;
}

// Reports one mouse transition in the form each kind understands. A Button picks its actions by
// the condition bit and then gets the script event, while a clip gets the clip event bit and the
// script event in one call. It only queues, so the caller has to settle.
void InputModel::buttonTransition(DisplayObject& object, std::uint16_t condition, ObjectEvent event,
                                  std::uint32_t clipEvent) {
    if (object.kind() == ObjectKind::Button) {
        auto& button = static_cast<Button&>(object);
        // A button's actions run in the clip that holds it, so without a parent they are skipped;
        // the script event is queued regardless.
        if (MovieClip* parent = button.parent())
            for (const ButtonAction& action : button.definition().actions)
                if (action.conditions & condition)
                    m_player.queueActions(*parent, action.actions, ActionOrigin::Button);
        m_player.queueEvent(object, event);
    } else {
        m_player.queueClipEvent(object, clipEvent, event);
    }
}

namespace {
// Clips have no button state to set here, so callers can pass any object, or null, without
// checking its kind.
void showState(DisplayObject* object, ButtonState state) {
    if (object && object->kind() == ObjectKind::Button)
        static_cast<Button*>(object)->setState(state);
}
} // namespace

// Works in two modes. With nothing pressed, the hover follows the pointer from object to object.
// While m_pressed is set, that object holds the mouse and m_hovered is either it or null. Press A
// and drag onto B: A gets DragOut and B gets nothing until mouseUp clears m_pressed and calls this
// again.
void InputModel::updateHover() {
    DisplayObject* under = m_mouseInside ? buttonAt(m_mouse) : nullptr;
    if (under && !actsAsButton(*under)) under = nullptr; // text fields take no roll-overs
    if (!m_pressed) {
        if (under == m_hovered) return;
        if (DisplayObject* old = m_hovered) {
            // The old object is rolled out before the new one is rolled over, so scripts see the
            // events in that order.
            m_hovered = nullptr;
            showState(old, ButtonState::Up);
            buttonTransition(*old, 0x0002 /* OverUpToIdle */, ObjectEvent::RollOut, kClipRollOut);
        }
        m_hovered = under;
        if (under) {
            showState(under, ButtonState::Over);
            buttonTransition(*under, 0x0001 /* IdleToOverUp */, ObjectEvent::RollOver,
                             kClipRollOver);
        }
        return;
    }
    const bool overPressed = under == m_pressed;
    const bool wasOver = m_hovered == m_pressed;
    if (overPressed && !wasOver) {
        m_hovered = m_pressed;
        showState(m_pressed, ButtonState::Down);
        buttonTransition(*m_pressed, 0x0020 /* OutDownToOverDown */, ObjectEvent::DragOver,
                         kClipDragOver);
    } else if (!overPressed && wasOver) {
        m_hovered = nullptr;
        // A pressed button that the pointer has left shows its Over state, not Up, until the
        // release.
        showState(m_pressed, ButtonState::Over);
        buttonTransition(*m_pressed, 0x0010 /* OverDownToOutDown */, ObjectEvent::DragOut,
                         kClipDragOut);
    }
}

// Null means either no focus or a focus on something other than a text field; callers use it as
// the test for both.
EditText* InputModel::focusedField() const {
    return m_focus && m_focus->kind() == ObjectKind::EditText ? static_cast<EditText*>(m_focus)
                                                              : nullptr;
}

// An explicit tabEnabled of true is enough by itself, but false does not bar the object here, as
// it does in tabOrder; the later checks still decide.
bool InputModel::canTakeFocus(const DisplayObject& object) const {
    if (object.removed() || !object.visibleOnStage()) return false;
    if (object.kind() == ObjectKind::EditText) {
        const auto& field = static_cast<const EditText&>(object);
        return field.editable() || field.selectable();
    }
    if (object.tabEnabled().value_or(false)) return true;
    if (object.kind() == ObjectKind::MovieClip &&
        static_cast<const MovieClip&>(object).focusEnabled())
        return true;
    return actsAsButton(object);
}

// Built afresh on each call, so it reflects current visibility, enabled state and tab settings.
// Fields must be editable to be listed, whereas canTakeFocus also accepts merely selectable ones.
std::vector<DisplayObject*> InputModel::tabOrder() const {
    std::vector<DisplayObject*> candidates;
    std::function<void(MovieClip&)> collect = [&](MovieClip& clip) {
        for (DisplayObject* child : clip.children()) {
            // Skipping an invisible child also skips everything inside it.
            if (!child->visible()) continue;
            bool tabbable = false;
            if (child->kind() == ObjectKind::EditText)
                tabbable = static_cast<EditText*>(child)->editable();
            else
                tabbable = actsAsButton(*child) || (child->kind() == ObjectKind::MovieClip &&
                                                    static_cast<MovieClip*>(child)->focusEnabled());
            // An explicit tabEnabled overrides the default in both directions. It affects only
            // this object: the children of a clip are collected either way.
            if (child->tabEnabled()) tabbable = *child->tabEnabled();
            if (tabbable) candidates.push_back(child);
            if (child->kind() == ObjectKind::MovieClip) collect(static_cast<MovieClip&>(*child));
        }
    };
    for (auto& [number, level] : m_player.levels)
        if (level.root && level.root->visible()) collect(*level.root);
    // Objects with a tabIndex come first in its order; the rest by position, top to bottom and
    // then left to right.
    std::stable_sort(candidates.begin(), candidates.end(), [](DisplayObject* a, DisplayObject* b) {
        // Tab indexes 5, none and 2 come out as 2, 5, none. Objects with equal indexes keep the
        // order of the tree walk, because the sort is stable.
        const auto ia = a->tabIndex(), ib = b->tabIndex();
        if (ia.has_value() != ib.has_value()) return ia.has_value();
        if (ia) return *ia < *ib;
        const Rect ra = a->boundsIn(nullptr), rb = b->boundsIn(nullptr);
        if (std::abs(ra.yMin - rb.yMin) > 0.5) return ra.yMin < rb.yMin;
        return ra.xMin < rb.xMin;
    });
    return candidates;
}

// Call this after an edit made by the user. The bound variable is looked up relative to the
// field's parent, so a field without a parent or a variable name only gets the event.
void InputModel::textChanged(EditText& field) {
    m_player.queueEvent(field, ObjectEvent::Changed);
    if (!field.variableName().empty() && field.parent())
        m_player.callScripts([&](ScriptHost& host) {
            host.writeVariable(*field.parent(), field.variableName(), field.text());
        });
}

// Must be called while the object is still alive, since the host receives its address in
// focusChanged. m_focus is cleared before that call, so a script asking for the focus no longer
// finds the object.
void InputModel::forget(DisplayObject& object) {
    if (m_hovered == &object) m_hovered = nullptr;
    if (m_pressed == &object) m_pressed = nullptr;
    if (m_focus == &object) {
        m_focus = nullptr;
        m_player.callScripts([&](ScriptHost& host) { host.focusChanged(&object, nullptr); });
    }
    if (m_dragged == &object) m_dragged = nullptr;
    if (m_dropTarget == &object) m_dropTarget = nullptr;
    if (m_selectingField == &object) m_selectingField = nullptr;
    if (m_focusPutAside == &object) m_focusPutAside = nullptr;
}

// Switches the focus without checking canTakeFocus and without settling; both are up to the
// caller. The host is told last, when m_focus already holds the new object.
void InputModel::changeFocus(DisplayObject* object, bool byKeyboard) {
    if (object == m_focus) {
        // Same object, so no script notification, but the focus rectangle depends on how the focus
        // arrived and may have to be redrawn.
        if (m_focusByKeyboard != byKeyboard) m_player.dirty = true;
        m_focusByKeyboard = byKeyboard;
        return;
    }
    DisplayObject* old = m_focus;
    // focusedField() reads m_focus, so this call must come before the assignment to reach the old
    // field; the same call below then finds the new one.
    if (EditText* field = focusedField()) field->setCaretVisible(false);
    m_focus = object;
    m_focusByKeyboard = byKeyboard;
    // A field focused by a script while the window lacks the keyboard gets no caret yet; focusIn
    // turns it on later.
    if (EditText* field = focusedField()) field->setCaretVisible(m_playerHasFocus);
    m_player.dirty = true;
    m_player.callScripts([&](ScriptHost& host) { host.focusChanged(old, object); });
}

// --- what the window feeds in -----------------------------------------------------------------

void InputModel::mouseMove(Point stagePixels) {
    // The drag and the text selection are applied before updateHover, so that the hit test sees
    // the dragged object at its new place.
    m_mouse = toTwips(stagePixels);
    m_mouseInside = true;
    if (m_dragged) {
        DisplayObject& dragged = *m_dragged;
        Matrix toParent;
        bool ok = true;
        if (DisplayObject* container = dragged.container())
            ok = container->worldMatrix().invert(toParent);
        // If the container's matrix cannot be inverted, for instance when it is scaled to zero,
        // the object stays where it is.
        if (ok) {
            Point local = toParent.map(m_mouse);
            // The position is in the container's pixels. With the container shifted right by 100,
            // the mouse at 150 and an offset of -10, x becomes 150 - 100 - 10 = 40.
            double x = local.x / kTwipsPerPixel + m_dragOffset.x;
            double y = local.y / kTwipsPerPixel + m_dragOffset.y;
            if (m_dragConstraint) {
                const Rect& c = *m_dragConstraint;
                // std::clamp needs its low bound first, so the edges are sorted: a constraint
                // given as 200 to 50 limits x to 50..200.
                x = std::clamp(x, std::min(c.xMin, c.xMax), std::max(c.xMin, c.xMax));
                y = std::clamp(y, std::min(c.yMin, c.yMax), std::max(c.yMin, c.yMax));
            }
            dragged.setX(x);
            dragged.setY(y);
        }
    }
    if (EditText* field = m_selectingField) {
        Matrix inverse;
        if (field->worldMatrix().invert(inverse)) {
            // The anchor is the end of the selection where the caret is not. With 3 to 7 selected
            // and the caret at 3 the anchor is 7; with the caret at 7 it is 3. It thus stays put
            // when the mouse crosses it.
            const int anchor = field->selectionBegin() == field->caretIndex()
                                   ? field->selectionEnd()
                                   : field->selectionBegin();
            field->setSelection(anchor, field->indexAtPoint(inverse.map(m_mouse)));
        }
    }
    updateHover();
    for (MovieClip* root : m_player.owner.levels())
        forEachClip(*root, [&](MovieClip& clip) {
            m_player.queueClipEvent(clip, kClipMouseMove, ObjectEvent::MouseMove);
        });
    m_player.callScripts([&](ScriptHost& host) { host.broadcast(BroadcastEvent::MouseMove, 0); });
    m_player.settle();
}

void InputModel::mouseDown(Point stagePixels) {
    m_mouse = toTwips(stagePixels);
    m_mouseInside = true;
    m_mouseIsDown = true;
    DisplayObject* under = buttonAt(m_mouse);
    if (under && under->kind() == ObjectKind::EditText) {
        auto* field = static_cast<EditText*>(under);
        // Focus by mouse is marked as not from the keyboard.
        changeFocus(field, false);
        Matrix inverse;
        if (field->worldMatrix().invert(inverse)) {
            const int index = field->indexAtPoint(inverse.map(m_mouse));
            // An empty selection at the click sets the caret and gives mouseMove the anchor from
            // which it extends.
            field->setSelection(index, index);
        }
        m_selectingField = field->selectable() ? field : nullptr;
    } else {
        // A press anywhere else takes the focus away from a text field.
        if (focusedField()) changeFocus(nullptr, false);
        if (under) {
            // Setting both pointers tells updateHover that the press starts over the object, so
            // leaving it gives DragOut. A press does not move the focus to the button.
            m_pressed = under;
            m_hovered = under;
            showState(under, ButtonState::Down);
            buttonTransition(*under, 0x0004 /* OverUpToOverDown */, ObjectEvent::Press, kClipPress);
        }
    }
    for (MovieClip* root : m_player.owner.levels())
        forEachClip(*root, [&](MovieClip& clip) {
            m_player.queueClipEvent(clip, kClipMouseDown, ObjectEvent::MouseDown);
        });
    m_player.callScripts([&](ScriptHost& host) { host.broadcast(BroadcastEvent::MouseDown, 0); });
    m_player.settle();
}

// m_pressed is cleared first, so that updateHover below is back in its free mode and can roll over
// whatever is now under the pointer.
void InputModel::mouseUp(Point stagePixels) {
    m_mouse = toTwips(stagePixels);
    m_mouseIsDown = false;
    m_selectingField = nullptr;
    if (DisplayObject* pressed = m_pressed) {
        m_pressed = nullptr;
        // updateHover kept m_hovered current during the press, so it tells a release on the object
        // from one outside. Press A, drag to B and let go: A gets ReleaseOutside, then B gets
        // RollOver.
        if (m_hovered == pressed) {
            showState(pressed, ButtonState::Over);
            buttonTransition(*pressed, 0x0008 /* OverDownToOverUp */, ObjectEvent::Release,
                             kClipRelease);
        } else {
            m_hovered = nullptr;
            showState(pressed, ButtonState::Up);
            buttonTransition(*pressed, 0x0040 /* OutDownToIdle */, ObjectEvent::ReleaseOutside,
                             kClipReleaseOutside);
        }
    }
    updateHover();
    for (MovieClip* root : m_player.owner.levels())
        forEachClip(*root, [&](MovieClip& clip) {
            m_player.queueClipEvent(clip, kClipMouseUp, ObjectEvent::MouseUp);
        });
    m_player.callScripts([&](ScriptHost& host) { host.broadcast(BroadcastEvent::MouseUp, 0); });
    m_player.settle();
}

// m_pressed and m_dragged are kept. A pressed object gets DragOut here, and ReleaseOutside if the
// button is let go before the pointer returns to it.
void InputModel::mouseLeave() {
    m_mouseInside = false;
    updateHover();
    m_player.settle();
}

void InputModel::mouseWheel(int steps) {
    EditText* field = nullptr;
    if (DisplayObject* under = buttonAt(m_mouse); under && under->kind() == ObjectKind::EditText)
        field = static_cast<EditText*>(under);
    // The field under the mouse has priority over the focused one.
    if (!field) field = focusedField();
    if (field && steps != 0) {
        const int before = field->scroll();
        // Wheeling away from the user scrolls up: scroll 5 with 3 steps asks for 2. The field may
        // settle on another value, so Scroller is queued only if the position really moved.
        field->setScroll(field->scroll() - steps);
        if (field->scroll() != before) m_player.queueEvent(*field, ObjectEvent::Scroller);
    }
    m_player.callScripts(
        [&](ScriptHost& host) { host.broadcast(BroadcastEvent::MouseWheel, steps); });
    m_player.settle();
}

// The key goes first to the focused object, then to key conditions, clip events, the focused
// object's handler and finally the listeners. Ordinary characters are not inserted here; they
// arrive through textInput.
void InputModel::keyDown(const KeyEvent& event) {
    if (EditText* field = focusedField()) {
        bool changed = false;
        const bool shift = event.shift;
        switch (event.code) {
        case key::kBackspace:
            changed = field->deleteBackward();
            break;
        case key::kDelete:
            changed = field->deleteForward();
            break;
        case key::kLeft:
            field->moveCaret(event.control ? CaretMove::WordLeft : CaretMove::Left, shift);
            break;
        case key::kRight:
            field->moveCaret(event.control ? CaretMove::WordRight : CaretMove::Right, shift);
            break;
        case key::kUp:
            field->moveCaret(CaretMove::Up, shift);
            break;
        case key::kDown:
            field->moveCaret(CaretMove::Down, shift);
            break;
        case key::kHome:
            field->moveCaret(event.control ? CaretMove::Start : CaretMove::LineStart, shift);
            break;
        case key::kEnd:
            field->moveCaret(event.control ? CaretMove::End : CaretMove::LineEnd, shift);
            break;
        case key::kEnter:
            // Enter adds a line only in a multiline field. In any field the key still reaches the
            // button key conditions below.
            if (field->multiline()) changed = field->typeText("\r");
            break;
        default:
            if (event.control && (event.code == 'A')) field->selectAll();
            break;
        }
        // Only edits report a change; moving the caret or selecting does not.
        if (changed) textChanged(*field);
    } else if (m_focus && m_focusByKeyboard &&
               (event.code == key::kEnter || event.code == key::kSpace) && actsAsButton(*m_focus)) {
        // actsAsButton is asked again because the object may have been disabled since it took the
        // focus.
        pressAndRelease(*m_focus);
    }
    // Key conditions of buttons fire whatever has the focus.
    if (const int code = buttonKeyCode(event)) {
        // A std::function, because the lambda has to call itself for nested clips. Button actions
        // are queued on the clip that holds the button, clip actions on the clip that owns them.
        std::function<void(MovieClip&)> visit = [&](MovieClip& clip) {
            for (DisplayObject* child : clip.children()) {
                if (child->kind() == ObjectKind::Button) {
                    auto* button = static_cast<Button*>(child);
                    for (const ButtonAction& action : button->definition().actions)
                        if (action.keyCode == code)
                            m_player.queueActions(clip, action.actions, ActionOrigin::Button);
                } else if (child->kind() == ObjectKind::MovieClip) {
                    auto& inner = static_cast<MovieClip&>(*child);
                    if (inner.clipActions())
                        for (const ClipAction& action : *inner.clipActions())
                            if ((action.events & kClipKeyPress) && action.keyCode == code)
                                m_player.queueActions(inner, action.actions,
                                                      ActionOrigin::ClipEvent);
                    visit(inner);
                }
            }
        };
        for (MovieClip* root : m_player.owner.levels())
            visit(*root);
    }
    // onClipEvent(keyDown) blocks hear every key; an onKeyDown handler only on the focused object.
    for (MovieClip* root : m_player.owner.levels())
        forEachClip(*root, [&](MovieClip& clip) {
            // The nullopt leaves out the script event, so clips without the focus do not get an
            // onKeyDown call; the focused object gets its event separately below.
            m_player.queueClipEvent(clip, kClipKeyDown, std::nullopt);
        });
    if (m_focus) m_player.queueEvent(*m_focus, ObjectEvent::KeyDown);
    // Listeners get the virtual key code, not the button code used above: Left is 37 here and 1
    // there.
    m_player.callScripts(
        [&](ScriptHost& host) { host.broadcast(BroadcastEvent::KeyDown, event.code); });
    m_player.settle();
}

// Mirrors the tail of keyDown. Text editing and button key conditions react to the press alone, so
// nothing is done for them here.
void InputModel::keyUp(const KeyEvent& event) {
    for (MovieClip* root : m_player.owner.levels())
        forEachClip(*root, [&](MovieClip& clip) {
            m_player.queueClipEvent(clip, kClipKeyUp, std::nullopt);
        });
    if (m_focus) m_player.queueEvent(*m_focus, ObjectEvent::KeyUp);
    m_player.callScripts(
        [&](ScriptHost& host) { host.broadcast(BroadcastEvent::KeyUp, event.code); });
    m_player.settle();
}

// Queues a full click without touching m_pressed, m_hovered or the shown button state, so a mouse
// press in progress is not disturbed. The caller settles once for both events.
void InputModel::pressAndRelease(DisplayObject& target) {
    buttonTransition(target, 0x0004 /* OverUpToOverDown */, ObjectEvent::Press, kClipPress);
    buttonTransition(target, 0x0008 /* OverDownToOverUp */, ObjectEvent::Release, kClipRelease);
}

// Clicks an object without any hit test, so it need not be under the mouse or on top. False means
// nothing was queued.
bool InputModel::press(DisplayObject& object) {
    if (object.removed() || !actsAsButton(object)) return false;
    pressAndRelease(object);
    m_player.settle();
    return true;
}

void InputModel::textInput(std::string_view utf8) {
    EditText* field = focusedField();
    if (!field || utf8.empty()) return;
    // typeText reports whether the text changed; input the field does not take causes no Changed
    // event.
    if (field->typeText(utf8)) textChanged(*field);
    m_player.settle();
}

bool InputModel::focusIn(FocusEntry entry) {
    m_playerHasFocus = true;
    // Taken out at once, so the remembered object is used for this entry or dropped, and never
    // comes back at a later one.
    DisplayObject* putAside = std::exchange(m_focusPutAside, nullptr);
    m_player.dirty = true;
    switch (entry) {
    case FocusEntry::Tab:
    case FocusEntry::Backtab:
        // With the focus cleared, tabFocus finds no current position and starts at the first
        // object, or at the last for Backtab.
        changeFocus(nullptr, true);
        return tabFocus(entry == FocusEntry::Backtab);
    case FocusEntry::Mouse:
        break; // the press that follows decides
    case FocusEntry::Other:
        // A focus that a script set in the meantime wins over the remembered one, which must also
        // still be visible and able to take focus.
        if (putAside && !m_focus && canTakeFocus(*putAside))
            changeFocus(putAside, putAside->kind() != ObjectKind::EditText);
        break;
    }
    if (EditText* field = focusedField()) field->setCaretVisible(true);
    m_player.settle();
    return m_focus != nullptr;
}

void InputModel::focusOut() {
    m_playerHasFocus = false;
    // The test keeps the remembered object if this is called again while nothing has the focus.
    if (m_focus) m_focusPutAside = m_focus;
    changeFocus(nullptr, m_focusByKeyboard);
    m_player.dirty = true;
}

bool InputModel::tabFocus(bool backwards) {
    const std::vector<DisplayObject*> order = tabOrder();
    // A focused object that is not in the order, such as a selectable but read-only field, counts
    // as no position, so the move starts from an end.
    auto at = std::find(order.begin(), order.end(), m_focus);
    std::ptrdiff_t next;
    if (at == order.end())
        next = backwards ? std::ptrdiff_t(order.size()) - 1 : 0;
    else
        next = (at - order.begin()) + (backwards ? -1 : 1);
    // The index is signed so that stepping back from 0 gives -1. With three objects, going forward
    // from index 2 gives 3, which is past the end: the focus is cleared and false returned.
    if (order.empty() || next < 0 || next >= std::ptrdiff_t(order.size())) {
        changeFocus(nullptr, true);
        m_player.settle();
        return false;
    }
    DisplayObject* target = order[std::size_t(next)];
    changeFocus(target, true);
    // Tabbing into a field selects its whole text, so typing replaces it.
    if (target->kind() == ObjectKind::EditText) static_cast<EditText*>(target)->selectAll();
    m_player.settle();
    return true;
}

std::string InputModel::copySelection() const {
    EditText* field = focusedField();
    return field ? field->selectedTextForCopy() : std::string();
}

std::string InputModel::cutSelection() {
    EditText* field = focusedField();
    if (!field) return {};
    // The text is fetched before the selection is removed. A read-only field still hands out its
    // selection but keeps its contents.
    std::string text = field->selectedTextForCopy();
    if (field->editable() && field->selectionBegin() != field->selectionEnd() &&
        !field->password()) {
        field->replaceSelection({});
        m_player.queueEvent(*field, ObjectEvent::Changed);
        m_player.settle();
    }
    return text;
}

void InputModel::paste(std::string_view utf8) {
    // Takes the same path as typing, so the field applies the same rules and the whole pasted text
    // counts as one change.
    textInput(utf8);
}

void InputModel::selectAll() {
    if (EditText* field = focusedField()) field->selectAll();
}

// Gives back the cleaned position in stage pixels, as toTwips limited it.
Point InputModel::mousePosition() const {
    return {m_mouse.x / kTwipsPerPixel, m_mouse.y / kTwipsPerPixel};
}

Cursor InputModel::cursor() const {
    // updateHover never puts a text field in m_hovered, so a hovered object is a button or clip,
    // and fields need the separate lookup below.
    if (DisplayObject* hovered = m_hovered) {
        bool hand = true;
        if (hovered->kind() == ObjectKind::Button)
            hand = static_cast<Button*>(hovered)->useHandCursor();
        else if (hovered->kind() == ObjectKind::MovieClip)
            hand = static_cast<MovieClip*>(hovered)->useHandCursor();
        return hand ? Cursor::Hand : Cursor::Arrow;
    }
    if (m_mouseInside) {
        DisplayObject* under = buttonAt(m_mouse);
        if (under && under->kind() == ObjectKind::EditText) return Cursor::IBeam;
    }
    return Cursor::Arrow;
}

// Clearing the focus succeeds unconditionally; a refused object leaves the current focus as it
// was. Objects other than fields are marked as focused by keyboard, so they show the focus
// rectangle and answer Enter and Space.
bool InputModel::setFocus(DisplayObject* object) {
    if (!object) {
        changeFocus(nullptr, false);
        return true;
    }
    if (!canTakeFocus(*object)) return false;
    changeFocus(object, object->kind() != ObjectKind::EditText);
    return true;
}

// Visibility is checked at each call because an object can be hidden after it took the focus.
bool InputModel::focusRectVisible() const {
    const DisplayObject* f = m_focus;
    return f && m_focusByKeyboard && m_focusRectEnabled && f->kind() != ObjectKind::EditText &&
           f->visibleOnStage();
}

void InputModel::setFocusRectEnabled(bool enabled) {
    if (enabled == m_focusRectEnabled) return;
    m_focusRectEnabled = enabled;
    // Without a focused object no rectangle is shown either way, so no redraw is needed.
    if (m_focus) m_player.dirty = true;
}

// Only records the drag; the object first moves at the next mouseMove. A new drag replaces the one
// in progress.
void InputModel::startDrag(DisplayObject& object, bool lockCenter, std::optional<Rect> constraint) {
    m_dragged = &object;
    m_dragConstraint = constraint;
    // A zero offset puts the object's origin right at the mouse, which is what lockCenter asks
    // for.
    m_dragOffset = {};
    if (!lockCenter) {
        Matrix toParent;
        if (!object.container() || object.container()->worldMatrix().invert(toParent)) {
            const Point local = toParent.map(m_mouse);
            // Keeps the grab point fixed: an object at x 100 grabbed at 130 gets offset -30, so
            // moving the mouse to 150 puts it at 120.
            m_dragOffset = {object.x() - local.x / kTwipsPerPixel,
                            object.y() - local.y / kTwipsPerPixel};
        }
    }
}

void InputModel::stopDrag() {
    DisplayObject* dragged = m_dragged;
    m_dragged = nullptr;
    m_dropTarget = nullptr;
    if (!dragged) return;
    // What lies under the dropped object: the topmost other clip at the mouse.
    for (auto it = m_player.levels.rbegin(); it != m_player.levels.rend() && !m_dropTarget; ++it) {
        if (!it->second.root) continue;
        // Walking up the containers rules out the dragged object and everything inside it, which
        // would otherwise be the topmost thing at the mouse. Clips are refused too, so the search
        // ends at a drawn leaf.
        auto accept = [dragged](const DisplayObject& o) {
            for (const DisplayObject* a = &o; a; a = a->container())
                if (a == dragged) return false;
            return o.kind() != ObjectKind::MovieClip;
        };
        DisplayObject* leaf = topmostIn(*it->second.root, m_mouse, accept, true);
        // The leaf's parent is the clip that counts as the drop target. If no level has a leaf at
        // the mouse, the target stays null.
        if (leaf) m_dropTarget = leaf->parent();
    }
}

// Takes twips, unlike the window's handlers, which take pixels. It returns the innermost shape,
// text or button rather than the clip around it, and follows the same mask rules as buttonAt.
DisplayObject* InputModel::objectAt(Point stageTwips) const {
    for (auto it = m_player.levels.rbegin(); it != m_player.levels.rend(); ++it) {
        if (!it->second.root || !it->second.root->visible()) continue;
        auto accept = [](const DisplayObject& o) { return o.kind() != ObjectKind::MovieClip; };
        if (DisplayObject* found = topmostIn(*it->second.root, stageTwips, accept, true))
            return found;
    }
    return nullptr;
}

} // namespace display
